// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Fuzz target: the WAV reader, and for a sound it decodes that is short enough to be a shot,
// the conversion to the 48 kHz stereo a sound server plays. Any bytes are decoded, left to the
// compressed reader or refused with a reason; a decoded sound converts, or is refused with
// EMCIDeviceError for its channels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ground/exceptions.h"
#include "platform/media/shot/sound_conversion_p.h"
#include "platform/media/shot/sound_file_p.h"
#include "platform/media/shot/wav_reader_p.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WavReading reading = ReadWav(std::span<const std::uint8_t>(data, size));
  if (reading.outcome == WavReading::Outcome::kRefused && reading.reason.empty()) std::abort();
  if (reading.outcome != WavReading::Outcome::kDecoded) return 0;
  const DecodedSound& sound = reading.sound;
  if (sound.samples.size() > size || sound.samples.size() % sound.channels != 0) std::abort();
  if (sound.Frames() / static_cast<std::size_t>(sound.rate) >= kLongestShotSeconds) return 0;
  try {
    const PcmSound converted = ConvertSound(sound, {48000, 2}, "fuzz.wav");
    const std::size_t expected =
        (sound.Frames() * 48000 + static_cast<std::size_t>(sound.rate) / 2) /
        static_cast<std::size_t>(sound.rate);
    if (converted.Frames() != expected) std::abort();
  } catch (const EMCIDeviceError&) {
    if (sound.channels <= kMostChannels) std::abort();
  }
  return 0;
}
