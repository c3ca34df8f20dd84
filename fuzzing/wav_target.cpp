// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Fuzz target: the WAV reader, and for a sound it decodes that is short enough to be a shot,
// the conversion to the 48 kHz stereo a sound server plays. Any bytes are decoded, left to the
// compressed reader or refused with a reason; a decoded sound converts, or is refused with
// EMCIDeviceError for its channels. What converts lasts as long as the sound, to within a frame
// of 48 kHz, and is no louder than the resampling filter can make it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ground/exceptions.h"
#include "platform/media/shot/sound_conversion_p.h"
#include "platform/media/shot/sound_file_p.h"
#include "platform/media/shot/wav_reader_p.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// What a windowed-sinc filter can add to a sound's peak: the sum of its coefficients' sizes
// (about 2.4 at most for ours, where each row sums to one). Mixing channels adds nothing.
constexpr double kMostGain = 2.5;

// Whether `frames` at kRate last as long as `in_frames` at `in_rate`, to within a frame.
bool LastsAsLong(std::size_t frames, std::size_t in_frames, int in_rate) {
  const auto rate = static_cast<unsigned long long>(in_rate);
  const unsigned long long out_time = frames * rate;
  const unsigned long long in_time = in_frames * static_cast<unsigned long long>(kRate);
  return (out_time > in_time ? out_time - in_time : in_time - out_time) <= rate;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WavReading reading = ReadWav(std::span<const std::uint8_t>(data, size));
  if (reading.outcome == WavReading::Outcome::kRefused && reading.reason.empty()) std::abort();
  if (reading.outcome != WavReading::Outcome::kDecoded) return 0;
  const DecodedSound& sound = reading.sound;
  if (sound.samples.size() > size || sound.samples.size() % sound.channels != 0) std::abort();
  if (sound.Frames() / static_cast<std::size_t>(sound.rate) >= kLongestShotSeconds) return 0;
  try {
    const PcmSound converted = ConvertSound(sound, {kRate, kChannels}, "fuzz.wav");
    if (converted.format.rate != kRate || converted.format.channels != kChannels ||
        converted.samples.size() % kChannels != 0 ||
        !LastsAsLong(converted.Frames(), sound.Frames(), sound.rate)) {
      std::abort();
    }
    float peak = 0.0f;
    for (const float sample : sound.samples) peak = std::max(peak, std::abs(sample));
    // Rounding to 16 bits adds up to half a step.
    const double loudest = kMostGain * peak * 32768.0 + 0.5;
    for (const std::int16_t sample : converted.samples) {
      if (std::abs(static_cast<double>(sample)) > loudest) std::abort();
    }
  } catch (const EMCIDeviceError&) {
    if (sound.channels <= kMostChannels) std::abort();
  }
  return 0;
}
