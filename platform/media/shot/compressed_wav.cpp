// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/compressed_wav_p.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/media/outputs/sdl_error_p.h"

namespace {

// Releases a sample buffer that SDL_LoadWAV_RW handed out.
struct FreeWav {
  void operator()(Uint8* samples) const { Sdl().SDL_FreeWAV(samples); }
};

}  // namespace

WavReading ReadCompressedWav(std::span<const std::uint8_t> bytes) {
  WavReading reading;
  if (!Sdl().failure.empty()) {
    reading.reason =
        "it is compressed, and SDL2, which decodes it, cannot be used: " + Sdl().failure;
    return reading;
  }
  SDL_AudioSpec file_format{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  Sdl().SDL_ClearError();
  // With freesrc set SDL closes the memory stream, and accepts a null one.
  if (Sdl().SDL_LoadWAV_RW(Sdl().SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())),
                           1, &file_format, &samples, &length) == nullptr) {
    reading.reason = SdlErrorText();
    return reading;
  }
  const std::unique_ptr<Uint8, FreeWav> owned(samples);
  // SDL decodes ADPCM to 16-bit samples in the machine's order.
  if (file_format.format != AUDIO_S16SYS || file_format.channels == 0 || file_format.freq <= 0) {
    reading.reason = "SDL decoded it to a format that is not played";
    return reading;
  }
  DecodedSound& sound = reading.sound;
  sound.channels = file_format.channels;
  sound.rate = file_format.freq;
  const std::size_t frames = length / (2u * file_format.channels);
  sound.samples.resize(frames * file_format.channels);
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    std::int16_t sample = 0;
    std::memcpy(&sample, samples + 2 * i, 2);
    sound.samples[i] = static_cast<float>(sample) / 32768.0f;
  }
  reading.outcome = WavReading::Outcome::kDecoded;
  return reading;
}
