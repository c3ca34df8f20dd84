// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/sound_conversion_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ground/exceptions.h"
#include "platform/media/shot/resampler_p.h"

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw EMCIDeviceError("The sound file " + path + " cannot be converted for playing: " + why);
}

// How much of each of a sound's channels goes into each channel mixed from them (rows), and
// which of those each of the stream's channels plays (-1: silence).
struct Mix {
  std::vector<std::vector<float>> weights;
  std::vector<int> plays;
};

// The speakers of WAV's channel masks that the stereo mix tells apart.
constexpr std::uint32_t kFrontLeft = 0x1;
constexpr std::uint32_t kFrontRight = 0x2;
constexpr std::uint32_t kFrontCentre = 0x4;
constexpr std::uint32_t kLowFrequency = 0x8;
constexpr std::uint32_t kBackLeft = 0x10;
constexpr std::uint32_t kBackRight = 0x20;
constexpr std::uint32_t kBackCentre = 0x100;
constexpr std::uint32_t kSideLeft = 0x200;
constexpr std::uint32_t kSideRight = 0x400;

// The speakers of a sound whose file names none, by its number of channels: mono, stereo, 3.0,
// quad, 5.0, 5.1, 6.1 and 7.1.
std::vector<std::uint32_t> UsualSpeakers(int channels) {
  static constexpr std::uint32_t kLayouts[kMostChannels][kMostChannels] = {
      {kFrontCentre},
      {kFrontLeft, kFrontRight},
      {kFrontLeft, kFrontRight, kFrontCentre},
      {kFrontLeft, kFrontRight, kBackLeft, kBackRight},
      {kFrontLeft, kFrontRight, kFrontCentre, kBackLeft, kBackRight},
      {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kBackLeft, kBackRight},
      {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kBackCentre, kSideLeft, kSideRight},
      {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kBackLeft, kBackRight, kSideLeft,
       kSideRight}};
  const std::uint32_t* layout = kLayouts[channels - 1];
  return {layout, layout + channels};
}

// Each channel's speaker: the mask's bits from the lowest, one a channel, as WAV stores them. A
// channel beyond the mask's bits has no speaker (0); bits beyond the channels are left over.
std::vector<std::uint32_t> SpeakersOf(const DecodedSound& sound) {
  if (sound.channel_mask == 0) return UsualSpeakers(sound.channels);
  std::vector<std::uint32_t> speakers(static_cast<std::size_t>(sound.channels), 0);
  std::uint32_t rest = sound.channel_mask;
  for (std::size_t channel = 0; channel < speakers.size() && rest != 0; ++channel) {
    speakers[channel] = rest & (~rest + 1);  // the lowest bit left
    rest &= rest - 1;
  }
  return speakers;
}

// A speaker's share of the left and the right: the front sides whole, the centre and the
// surrounds at -3 dB, the low-frequency channel left out. Any other speaker, and a channel with
// none, is heard in the middle, as the centre is.
std::array<float, 2> StereoShare(std::uint32_t speaker) {
  constexpr float kHalfPower = 0.70710678f;
  switch (speaker) {
    case kFrontLeft:
      return {1, 0};
    case kFrontRight:
      return {0, 1};
    case kLowFrequency:
      return {0, 0};
    case kBackLeft:
    case kSideLeft:
      return {kHalfPower, 0};
    case kBackRight:
    case kSideRight:
      return {0, kHalfPower};
    default:
      return {kHalfPower, kHalfPower};
  }
}

// Folds a sound's channels to stereo by where they sound, scaled so that the sum cannot go
// beyond full scale.
std::vector<std::vector<float>> StereoDownmix(const DecodedSound& sound) {
  std::vector<std::vector<float>> weights(2);
  for (const std::uint32_t speaker : SpeakersOf(sound)) {
    const std::array<float, 2> share = StereoShare(speaker);
    weights[0].push_back(share[0]);
    weights[1].push_back(share[1]);
  }
  float loudest = 0.0f;
  for (const auto& side : weights) {
    float sum = 0.0f;
    for (const float weight : side) sum += weight;
    loudest = std::max(loudest, sum);
  }
  for (auto& side : weights) {
    for (float& weight : side) weight /= loudest;
  }
  return weights;
}

Mix MixFor(const DecodedSound& sound, int to) {
  const int from = sound.channels;
  Mix mix;
  // A stream's channels are in the usual layout for their number.
  if (from == to && SpeakersOf(sound) == UsualSpeakers(from)) {
    for (int channel = 0; channel < from; ++channel) {
      mix.weights.emplace_back(from, 0.0f)[channel] = 1.0f;
      mix.plays.push_back(channel);
    }
  } else if (from == 1 || to == 1) {
    mix.weights = {std::vector<float>(from, 1.0f / static_cast<float>(from))};
    mix.plays.assign(to, 0);
  } else {
    // Stereo mixed from the sound's speakers, on the first two channels.
    mix.weights = StereoDownmix(sound);
    mix.plays.assign(to, -1);
    mix.plays[0] = 0;
    mix.plays[1] = 1;
  }
  return mix;
}

std::int16_t ToInt16(float sample) {
  const long value = std::lrint(sample * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(value, -32768l, 32767l));
}

}  // namespace

PcmSound ConvertSound(const DecodedSound& sound, const SoundFormat& format,
                      const std::string& path) {
  for (const int channels : {sound.channels, format.channels}) {
    if (channels < 1 || channels > kMostChannels) {
      Refuse(path, std::to_string(channels) + " channels cannot be played, only 1 to " +
                       std::to_string(kMostChannels));
    }
  }
  if (sound.rate < 1 || format.rate < 1 || sound.rate / Resampler::kMostDown >= format.rate) {
    Refuse(path, "its rate of " + std::to_string(sound.rate) + " Hz cannot be played at " +
                     std::to_string(format.rate) + " Hz");
  }
  const Mix mix = MixFor(sound, format.channels);
  const std::size_t frames = sound.Frames();
  const auto from = static_cast<std::size_t>(sound.channels);
  std::vector<std::vector<float>> mixed(mix.weights.size(), std::vector<float>(frames));
  for (std::size_t line = 0; line < mixed.size(); ++line) {
    const std::vector<float>& weights = mix.weights[line];
    for (std::size_t frame = 0; frame < frames; ++frame) {
      const float* samples = &sound.samples[frame * from];
      float sum = 0.0f;
      for (std::size_t channel = 0; channel < from; ++channel) {
        sum += weights[channel] * samples[channel];
      }
      mixed[line][frame] = sum;
    }
  }
  if (sound.rate != format.rate) {
    const Resampler resampler(sound.rate, format.rate);
    for (std::vector<float>& line : mixed) line = resampler.Run(line);
  }

  PcmSound converted;
  converted.format = format;
  const std::size_t out_frames = mixed.empty() ? 0 : mixed[0].size();
  converted.samples.reserve(out_frames * mix.plays.size());
  for (std::size_t frame = 0; frame < out_frames; ++frame) {
    for (const int line : mix.plays) {
      converted.samples.push_back(line < 0 ? std::int16_t{0} : ToInt16(mixed[line][frame]));
    }
  }
  return converted;
}
