// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/wave_device.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/media/outputs/sound_connection_p.h"
#include "platform/media/outputs/sound_output_p.h"
#include "platform/media/shot/shot_feed_p.h"
#include "platform/media/shot/sound_conversion_p.h"
#include "platform/media/shot/sound_file_p.h"
#include "platform/media/shot/wake_up_p.h"

namespace {

// How long a stream keeps running after a shot ends, so that the next hit in quick succession
// finds it awake; then it goes idle.
constexpr std::size_t kLingerMs = 1000;

// The names the application gave itself.
StreamNames ApplicationNames() {
  return {QCoreApplication::applicationName().toStdString(),
          QGuiApplication::desktopFileName().toStdString()};
}

}  // namespace

// Members are declared in the order they are acquired, so they are released in reverse: the
// stream (and with it the thread that fills it) goes before the sound it reads and the wake-up
// it signals.
struct WaveDevice::Impl {
  Impl(const std::string& path, std::function<void()> on_finished);

  // The owner's thread, when the stream's thread signalled ends: one call of on_finished_ per
  // end, until a call destroys the device.
  void DeliverFinished() const;
  unsigned FramesToMs(std::size_t frames) const;

  std::function<void()> on_finished_;
  // Signalled by the stream's thread at each end; watched on the constructing thread, where
  // deleting the watcher drops ends not yet delivered.
  WakeUp ended_;
  std::unique_ptr<QSocketNotifier> ended_watch_;
  std::unique_ptr<ShotFeed> feed_;
  std::unique_ptr<SoundOutput> output_;
  int rate_ = 0;

  // Touched by the owner's thread only.
  std::string error_text_;
};

WaveDevice::Impl::Impl(const std::string& path, std::function<void()> on_finished)
    : on_finished_(std::move(on_finished)) {
  const DecodedSound sound = ReadShotFile(path);
  std::unique_ptr<SoundOutput> output =
      ConnectSoundOutput({sound.rate, sound.channels}, ApplicationNames());
  const SoundFormat format = output->Format();
  rate_ = format.rate;
  std::function<void()> on_end;
  if (on_finished_) {
    ended_watch_ = std::make_unique<QSocketNotifier>(ended_.Fd(), QSocketNotifier::Read);
    QObject::connect(ended_watch_.get(), &QSocketNotifier::activated,
                     [this] { DeliverFinished(); });
    on_end = [this] { ended_.Signal(); };
  }
  feed_ = std::make_unique<ShotFeed>(
      ConvertSound(sound, format, path),
      std::size_t{static_cast<unsigned>(format.rate)} * kLingerMs / 1000, std::move(on_end));
  output->SetSource(feed_.get());
  output_ = std::move(output);
}

void WaveDevice::Impl::DeliverFinished() const {
  const std::uint64_t ends = ended_.Take();
  // A copy, so the handler may destroy this device while it runs; then the rest are dropped.
  const std::function<void()> handler = on_finished_;
  const QPointer<QSocketNotifier> alive(ended_watch_.get());
  for (std::uint64_t i = 0; i < ends && alive; ++i) handler();
}

unsigned WaveDevice::Impl::FramesToMs(std::size_t frames) const {
  return static_cast<unsigned>(std::uint64_t{frames} * 1000 / static_cast<unsigned>(rate_));
}

WaveDevice::WaveDevice(const std::string& path, std::function<void()> on_finished)
    : impl_(std::make_unique<Impl>(path, std::move(on_finished))) {}

WaveDevice::~WaveDevice() = default;

unsigned WaveDevice::LengthMs() const { return impl_->FramesToMs(impl_->feed_->LengthFrames()); }

unsigned WaveDevice::PositionMs() const {
  return impl_->FramesToMs(impl_->feed_->PositionFrames());
}

void WaveDevice::Seek(unsigned ms) {
  // Rounded up, so PositionMs() reads back exactly `ms` at any rate of 1 kHz or more.
  impl_->feed_->Seek((std::uint64_t{ms} * static_cast<unsigned>(impl_->rate_) + 999) / 1000);
}

int WaveDevice::Play() {
  const std::size_t silent_frames = impl_->feed_->SilentFrames();
  impl_->feed_->Play();
  const SoundResult started = impl_->output_->Start(silent_frames);
  impl_->error_text_ = started.FailureText();
  return started.Succeeded() ? 0 : kDeviceNotPlaying;
}

bool WaveDevice::Playing() const { return impl_->feed_->Playing(); }

void WaveDevice::KeepReady(bool ready) {
  impl_->feed_->Hold(ready);
  // An idle stream is woken now, not at the next Play; a failure shows at that Play.
  if (ready) static_cast<void>(impl_->output_->Start(impl_->feed_->SilentFrames()));
}

const std::string& WaveDevice::ErrorText() const { return impl_->error_text_; }

int WaveDevice::DevicePeriodFrames() const { return impl_->output_->PeriodFrames(); }

int WaveDevice::SampleRate() const { return impl_->output_->Format().rate; }
