// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/wave_device.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/media/shot_feed.h"
#include "platform/media/sound_connection.h"
#include "platform/media/sound_file.h"
#include "platform/media/sound_output.h"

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
// stream (and with it the thread that fills it) goes before the sound it reads and the notice
// receiver it posts to.
struct WaveDevice::Impl {
  Impl(const std::string& path, std::function<void()> on_finished);

  // Runs on the owner's thread for each notice the stream's thread posted.
  void DeliverFinished() const;
  unsigned FramesToMs(std::size_t frames) const;

  std::function<void()> on_finished_;
  // Lives on the constructing thread; deleting it drops notices not yet delivered.
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<ShotFeed> feed_;
  std::unique_ptr<SoundOutput> output_;
  int rate_ = 0;

  // Touched by the owner's thread only.
  std::string error_text_;
};

WaveDevice::Impl::Impl(const std::string& path, std::function<void()> on_finished)
    : on_finished_(std::move(on_finished)), receiver_(std::make_unique<QObject>()) {
  const DecodedSound sound = ReadShotFile(path);
  std::unique_ptr<SoundOutput> output =
      ConnectSoundOutput({sound.rate, sound.channels}, ApplicationNames());
  const SoundFormat format = output->Format();
  rate_ = format.rate;
  std::function<void()> on_end;
  if (on_finished_) {
    on_end = [this] {
      QMetaObject::invokeMethod(
          receiver_.get(), [this] { DeliverFinished(); }, Qt::QueuedConnection);
    };
  }
  feed_ = std::make_unique<ShotFeed>(
      ConvertSound(sound, format, path),
      std::size_t{static_cast<unsigned>(format.rate)} * kLingerMs / 1000, std::move(on_end));
  output->SetSource(feed_.get());
  output_ = std::move(output);
}

void WaveDevice::Impl::DeliverFinished() const {
  // A copy, so the handler may destroy this device while it runs.
  const std::function<void()> handler = on_finished_;
  handler();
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
  impl_->error_text_ = impl_->output_->Start(silent_frames);
  return impl_->error_text_.empty() ? 0 : kDeviceNotPlaying;
}

bool WaveDevice::Playing() const { return impl_->feed_->Playing(); }

const std::string& WaveDevice::ErrorText() const { return impl_->error_text_; }

int WaveDevice::DevicePeriodFrames() const { return impl_->output_->PeriodFrames(); }

int WaveDevice::SampleRate() const { return impl_->output_->Format().rate; }
