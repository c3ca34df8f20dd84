// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "assets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assets {

// A gunshot built from three layers that all start at full strength on the
// first sample (no attack ramp, so the shot is heard the instant it fires):
//   crack - raw white noise, very short decay
//   blast - low-passed noise, short decay, the body of the bang
//   thump - low sine whose pitch drops quickly, the punch
// followed by a quiet low-passed tail and a short fade to exact silence.
std::vector<std::int16_t> makeGunshot() {
  constexpr double seconds = 0.42;
  constexpr double fadeSeconds = 0.010;
  constexpr double peakLevel = 0.891;  // -1 dBFS
  const int count = int(std::lround(seconds * sampleRate));
  const int fadeCount = int(std::lround(fadeSeconds * sampleRate));

  Prng rng;
  std::vector<double> mix(count);
  double blastLp = 0.0;
  double tailLp = 0.0;
  double phase = 0.0;
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / sampleRate;
    const double white = rng.range(-1.0, 1.0);
    blastLp += 0.30 * (white - blastLp);
    tailLp += 0.06 * (white - tailLp);

    const double crack = white * std::exp(-t / 0.010);
    const double blast = blastLp * std::exp(-t / 0.050);
    const double tail = tailLp * std::exp(-t / 0.140);
    const double freq = 58.0 + 50.0 * std::exp(-t / 0.030);
    const double thump = std::cos(phase) * std::exp(-t / 0.100);
    phase += 2.0 * std::numbers::pi * freq / sampleRate;

    mix[i] = 0.55 * crack + 1.6 * blast + 1.2 * tail + 0.9 * thump;
  }

  double peak = 0.0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  const double gain = peakLevel * 32767.0 / peak;

  std::vector<std::int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    double v = mix[i] * gain;
    const int fromEnd = count - 1 - i;
    if (fromEnd < fadeCount) v *= double(fromEnd) / (fadeCount - 1);
    samples[i] = std::int16_t(std::lround(std::clamp(v, -32767.0, 32767.0)));
  }

  if (std::abs(int(samples.front())) <= 1000)
    throw std::runtime_error("gunshot attack is not loud on the first sample");
  return samples;
}

}  // namespace assets
