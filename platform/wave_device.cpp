// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/wave_device.h"

#include <SDL.h>

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/exceptions.h"

namespace {

// Frames per device buffer we ask for: 256 frames is about 5.8 ms at 44.1 kHz (5.3 ms at 48 kHz),
// well under what a player notices between a hit and its shot, while a callback that only copies
// memory still has ample time per buffer on a desktop scheduler. SDL may grant another size if
// the hardware insists; then it is used as is rather than re-buffered, which would add latency.
constexpr Uint16 kRequestedFrames = 256;

constexpr char kAppName[] = "Marrowtide";
constexpr char kUnknownErrorText[] = "Unknown error code";
constexpr char kDeviceStoppedText[] = "The audio device has stopped";

// SDL's text for the error it just reported, never empty.
std::string SdlErrorText() {
  const char* text = SDL_GetError();
  return (text != nullptr && *text != '\0') ? text : kUnknownErrorText;
}

[[noreturn]] void ThrowSdlError() { throw EMCIDeviceError(SdlErrorText()); }

// One reference to SDL's audio subsystem, held for as long as the object lives.
class AudioSubsystem {
 public:
  AudioSubsystem() {
    // Sound servers read the application name when the backend starts, so it is set first.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
    // SDL would turn SIGINT and SIGTERM into events nobody reads, leaving the game unkillable.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) ThrowSdlError();
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  ~AudioSubsystem() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

// Releases a sample buffer that SDL_LoadWAV_RW handed out.
struct FreeWav {
  void operator()(Uint8* samples) const { SDL_FreeWAV(samples); }
};

// An open audio device, closed (waiting for its callback thread) when the object goes.
struct OpenAudioDevice {
  OpenAudioDevice() = default;
  OpenAudioDevice(const OpenAudioDevice&) = delete;
  OpenAudioDevice& operator=(const OpenAudioDevice&) = delete;
  ~OpenAudioDevice() {
    if (id != 0) SDL_CloseAudioDevice(id);
  }
  SDL_AudioDeviceID id = 0;
};

}  // namespace

// Members are declared in the order they are acquired, so they are released in reverse: the
// device (and with it SDL's audio thread) goes before the notice receiver it posts to, the
// samples it reads, and the subsystem reference.
struct WaveDevice::Impl {
  Impl(const std::string& path, std::function<void()> on_finished);

  // SDL's audio callback: hands the device its next buffer.
  static void SDLCALL Fill(void* userdata, Uint8* stream, int len);
  // Writes `len` bytes of sound, or silence where there is none, advancing the position.
  // Runs on SDL's audio thread with the device lock held.
  void FillLocked(Uint8* stream, int len);
  // Runs on the owner's thread for each notice the audio thread posted.
  void DeliverFinished() const;

  Uint32 BytesToMs(Uint32 bytes) const;

  AudioSubsystem subsystem_;
  std::unique_ptr<Uint8, FreeWav> samples_;
  Uint32 sample_bytes_ = 0;
  Uint32 frame_bytes_ = 0;
  std::function<void()> on_finished_;
  // Lives on the constructing thread; deleting it drops notices not yet delivered.
  std::unique_ptr<QObject> receiver_;
  SDL_AudioSpec spec_{};
  OpenAudioDevice device_;

  // Shared with the audio thread; read and written only under the device lock.
  Uint32 position_bytes_ = 0;
  bool playing_ = false;

  // Touched by the owner's thread only.
  std::string error_text_;
};

WaveDevice::Impl::Impl(const std::string& path, std::function<void()> on_finished)
    : on_finished_(std::move(on_finished)), receiver_(std::make_unique<QObject>()) {
  SDL_AudioSpec file_spec{};
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  SDL_ClearError();
  // With freesrc set SDL closes the file, and accepts a null stream (keeping its open error).
  if (SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &file_spec, &samples, &bytes) ==
      nullptr) {
    ThrowSdlError();
  }
  samples_.reset(samples);
  frame_bytes_ = SDL_AUDIO_BITSIZE(file_spec.format) / 8 * file_spec.channels;
  sample_bytes_ = bytes - bytes % frame_bytes_;

  SDL_AudioSpec wanted = file_spec;
  wanted.samples = kRequestedFrames;
  wanted.callback = &Impl::Fill;
  wanted.userdata = this;
  SDL_ClearError();
  device_.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_.id == 0) ThrowSdlError();
  // Runs from now on: the callback sends silence until Play, so Play only flips a flag.
  SDL_PauseAudioDevice(device_.id, 0);
}

void SDLCALL WaveDevice::Impl::Fill(void* userdata, Uint8* stream, int len) {
  static_cast<Impl*>(userdata)->FillLocked(stream, len);
}

void WaveDevice::Impl::FillLocked(Uint8* stream, int len) {
  Uint32 copied = 0;
  if (playing_) {
    copied = std::min(sample_bytes_ - position_bytes_, static_cast<Uint32>(len));
    std::memcpy(stream, samples_.get() + position_bytes_, copied);
    position_bytes_ += copied;
    if (position_bytes_ == sample_bytes_) {
      playing_ = false;
      if (on_finished_) {
        QMetaObject::invokeMethod(
            receiver_.get(), [this] { DeliverFinished(); }, Qt::QueuedConnection);
      }
    }
  }
  std::memset(stream + copied, spec_.silence, len - copied);
}

void WaveDevice::Impl::DeliverFinished() const {
  // A copy, so the handler may destroy this device while it runs.
  const std::function<void()> handler = on_finished_;
  handler();
}

Uint32 WaveDevice::Impl::BytesToMs(Uint32 bytes) const {
  return static_cast<Uint32>(uint64_t{bytes / frame_bytes_} * 1000 / spec_.freq);
}

WaveDevice::WaveDevice(const std::string& path, std::function<void()> on_finished)
    : impl_(std::make_unique<Impl>(path, std::move(on_finished))) {}

WaveDevice::~WaveDevice() = default;

unsigned WaveDevice::LengthMs() const { return impl_->BytesToMs(impl_->sample_bytes_); }

unsigned WaveDevice::PositionMs() const {
  SDL_LockAudioDevice(impl_->device_.id);
  const Uint32 position = impl_->position_bytes_;
  SDL_UnlockAudioDevice(impl_->device_.id);
  return impl_->BytesToMs(position);
}

void WaveDevice::Seek(unsigned ms) {
  // Rounded up, so PositionMs() reads back exactly `ms` at any rate of 1 kHz or more.
  const uint64_t frames = (uint64_t{ms} * impl_->spec_.freq + 999) / 1000;
  const Uint32 bytes =
      static_cast<Uint32>(std::min<uint64_t>(frames * impl_->frame_bytes_, impl_->sample_bytes_));
  SDL_LockAudioDevice(impl_->device_.id);
  impl_->position_bytes_ = bytes;
  SDL_UnlockAudioDevice(impl_->device_.id);
}

int WaveDevice::Play() {
  if (SDL_GetAudioDeviceStatus(impl_->device_.id) != SDL_AUDIO_PLAYING) {
    impl_->error_text_ = kDeviceStoppedText;
    return kDeviceNotPlaying;
  }
  SDL_LockAudioDevice(impl_->device_.id);
  impl_->playing_ = true;
  SDL_UnlockAudioDevice(impl_->device_.id);
  impl_->error_text_.clear();
  return 0;
}

bool WaveDevice::Playing() const {
  SDL_LockAudioDevice(impl_->device_.id);
  const bool playing = impl_->playing_;
  SDL_UnlockAudioDevice(impl_->device_.id);
  return playing;
}

const std::string& WaveDevice::ErrorText() const { return impl_->error_text_; }

int WaveDevice::DevicePeriodFrames() const { return impl_->spec_.samples; }

int WaveDevice::SampleRate() const { return impl_->spec_.freq; }
