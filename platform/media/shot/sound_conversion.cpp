// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/sound_conversion_p.h"

#include <algorithm>
#include <cmath>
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

// Folds up to 8 channels in WAV's order to stereo: the centre and the surrounds at -3 dB, the
// low-frequency channel left out, scaled so that the sum cannot go beyond full scale.
std::vector<std::vector<float>> StereoDownmix(int channels) {
  constexpr float kHalfPower = 0.70710678f;
  // Front left and right, centre, low frequency, back left and right, side left and right.
  constexpr float kLeft[kMostChannels] = {1, 0, kHalfPower, 0, kHalfPower, 0, kHalfPower, 0};
  constexpr float kRight[kMostChannels] = {0, 1, kHalfPower, 0, 0, kHalfPower, 0, kHalfPower};
  std::vector<std::vector<float>> weights{{kLeft, kLeft + channels}, {kRight, kRight + channels}};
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

Mix MixFor(int from, int to) {
  Mix mix;
  if (from == to) {
    for (int channel = 0; channel < from; ++channel) {
      mix.weights.emplace_back(from, 0.0f)[channel] = 1.0f;
      mix.plays.push_back(channel);
    }
  } else if (from == 1 || to == 1) {
    mix.weights = {std::vector<float>(from, 1.0f / static_cast<float>(from))};
    mix.plays.assign(to, 0);
  } else {
    // Stereo, or stereo mixed down, on the first two channels.
    mix.weights = from == 2 ? std::vector<std::vector<float>>{{1, 0}, {0, 1}} : StereoDownmix(from);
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
  const Mix mix = MixFor(sound.channels, format.channels);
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
