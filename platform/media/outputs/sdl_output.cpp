// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/sdl_output_p.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/ground/exceptions.h"
#include "platform/media/outputs/sdl_error_p.h"
#include "platform/media/outputs/sound_source_p.h"

namespace {

// Frames per device buffer we ask for: 256 frames is about 5.8 ms at 44.1 kHz (5.3 ms at 48 kHz),
// well under what a player notices between a hit and its shot, while a callback that only copies
// memory still has ample time per buffer on a desktop scheduler. On a card's usual default
// device, dmix, SDL is granted dmix's own period (1024 frames unless the card is set up
// otherwise) whatever is asked; the size counts where the device takes it. Smaller sizes were
// heard no sooner on the one ALSA route the benchmarks can make, a sound server behind
// alsa-lib's PulseAudio plugin, whose own queue also hides whether SDL keeps up with them
// (docs/performance.md, "The ALSA way"). SDL may grant another size if the hardware insists;
// then it is used as is rather than re-buffered, which would add latency.
constexpr Uint16 kRequestedFrames = 256;
// The device rate stays within these, so a period lasts at most 32 ms whatever the file's rate:
// closing never waits long for the device's thread.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

constexpr char kDeviceStoppedText[] = "The audio device has stopped";

}  // namespace

OpenedOutput SdlOutput::Open(const SoundFormat& wanted, const char* driver,
                             const StreamNames& names) {
  if (!Sdl().failure.empty()) {
    return OutputFailure{false, "SDL2 cannot be used: " + Sdl().failure};
  }
  std::unique_ptr<SdlOutput> output(new SdlOutput);
  output->SetNames(names);
  // SDL would turn SIGINT and SIGTERM into events nobody reads, leaving the program unkillable.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if ((named == nullptr || *named == '\0') && driver != nullptr) {
    Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  }
  SDL_AudioSpec asked{};
  asked.freq = std::clamp(wanted.rate, kLowestRate, kHighestRate);
  asked.format = AUDIO_S16SYS;
  asked.channels = static_cast<Uint8>(std::clamp(wanted.channels, 1, 2));
  asked.samples = kRequestedFrames;
  if (std::optional<std::string> failure = output->OpenDevice(
          asked, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                     SDL_AUDIO_ALLOW_SAMPLES_CHANGE)) {
    return OutputFailure{false, *failure};
  }
  return output;
}

SdlOutput::~SdlOutput() { CloseDevice(); }

std::optional<std::string> SdlOutput::OpenDevice(SDL_AudioSpec asked, int allowed_changes) {
  Sdl().SDL_ClearError();
  if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SdlErrorText();
  subsystem_ = true;
  asked.callback = &SdlOutput::Fill;
  asked.userdata = this;
  Sdl().SDL_ClearError();
  // A device opened anew asks for the format granted before and allows no change: it keeps it.
  device_ = Sdl().SDL_OpenAudioDevice(nullptr, 0, &asked, &spec_, allowed_changes);
  if (device_ == 0) return SdlErrorText();
  return std::nullopt;
}

void SdlOutput::CloseDevice() {
  // Waits for SDL's audio thread, which is at most one short period away.
  if (device_ != 0) Sdl().SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

SoundFormat SdlOutput::Format() const { return {spec_.freq, spec_.channels}; }

int SdlOutput::PeriodFrames() const { return spec_.samples; }

void SdlOutput::SetNames(const StreamNames& names) {
  // Sound servers read the application name when SDL's driver starts.
  Sdl().SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, names.application.c_str());
}

void SdlOutput::SetSource(SoundSource* source) {
  // The device is still paused, so its thread calls no Fill yet; unpausing publishes the source.
  source_ = source;
  Sdl().SDL_PauseAudioDevice(device_, 0);
}

SoundResult SdlOutput::Start(std::size_t) {
  if (Sdl().SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING) return SoundResult::Success();
  // The device stopped: its server went away, or it was unplugged. The driver starts anew, so
  // that it connects again, and the device opens in the format the sound was converted to.
  CloseDevice();
  if (OpenDevice(spec_, 0)) {
    CloseDevice();
    return SoundResult::Failure(kDeviceStoppedText);
  }
  Sdl().SDL_PauseAudioDevice(device_, 0);
  return SoundResult::Success();
}

void SDLCALL SdlOutput::Fill(void* userdata, Uint8* stream, int len) {
  auto* self = static_cast<SdlOutput*>(userdata);
  const std::size_t frames = static_cast<std::size_t>(len) / (2u * self->spec_.channels);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  SoundSource* const source = self->source_;
  if (source == nullptr) {
    std::fill_n(stream, len, self->spec_.silence);
    return;
  }
  source->Fill(out, frames);
}
