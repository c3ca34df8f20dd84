// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The resampler's quality, measured on its own float output: a sine anywhere in the band the
// lower rate holds comes out as that sine, at the rates a shot is likely to have, at rates
// whose filter is interpolated between rows, and at a rate so low that the rows are summed
// once an input frame.

#include "platform/media/shot/resampler_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> Sine(int rate, double hertz, std::size_t frames) {
  std::vector<float> sine(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    sine[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * i / rate));
  }
  return sine;
}

// What came out of a sine: its level against the sine's, and the sine's power over that of
// everything else (noise and distortion), in dB; both `edge` frames away from the ends, where
// the filter reaches past the sound.
struct Heard {
  double gain_db;
  double sinad_db;
};

Heard Measure(const std::vector<float>& out, int rate, double hertz, std::size_t edge) {
  // The sine that fits best, as a sum of a sine and a cosine at `hertz`.
  double ss = 0, cc = 0, sc = 0, sy = 0, cy = 0;
  for (std::size_t i = edge; i + edge < out.size(); ++i) {
    const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
    const double s = std::sin(phase);
    const double c = std::cos(phase);
    ss += s * s;
    cc += c * c;
    sc += s * c;
    sy += s * out[i];
    cy += c * out[i];
  }
  const double det = ss * cc - sc * sc;
  const double a = (sy * cc - cy * sc) / det;
  const double b = (cy * ss - sy * sc) / det;
  double fitted = 0.0;
  double rest = 0.0;
  for (std::size_t i = edge; i + edge < out.size(); ++i) {
    const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
    const double sine = a * std::sin(phase) + b * std::cos(phase);
    fitted += sine * sine;
    rest += (out[i] - sine) * (out[i] - sine);
  }
  return {20 * std::log10(std::hypot(a, b) / 0.5), 10 * std::log10(fitted / rest)};
}

// Across the band the lower rate holds, scaled from 44.1 kHz's: level flat to 19 kHz, noise
// and distortion at least 99 dB down there and 93.5 dB at 20 kHz (94 to 112 dB for 44.1 kHz
// to 48 kHz), whether each output frame's fraction has a row of its own or is interpolated.
TEST(Resampler, SinesAcrossTheBandComeOutCleanAndAtTheirLevel) {
  const struct {
    int from;
    int to;
  } rates[] = {{44100, 48000},
               {22050, 48000},
               {8000, 48000},
               {48000, 44100},
               {96000, 48000},
               {48000, 8000},
               {44101, 48000},
               {44102, 48000},
               {48000, 44102},
               {1000, 48000},
               // Rows summed once an input frame.
               {97, 48000}};
  const struct {
    double hertz;  // at 44.1 kHz
    double flat_db;
    double sinad_db;
  } tones[] = {{100, 0.001, 99},   {1000, 0.001, 99},  {5000, 0.001, 99}, {10000, 0.001, 99},
               {15000, 0.001, 99}, {19000, 0.001, 99}, {20000, 0.6, 93.5}};
  for (const auto& r : rates) {
    const Resampler resampler(r.from, r.to);
    const double nyquist = std::min(r.from, r.to) / 2.0;
    for (const auto& tone : tones) {
      const double hertz = tone.hertz * nyquist / 22050;
      SCOPED_TRACE(testing::Message()
                   << r.from << " Hz to " << r.to << " Hz, a sine at " << hertz << " Hz");
      // A quarter of a second, and the filter's reach at both ends: 34 input frames a side,
      // more when it cuts off below the input's band.
      const std::size_t reach = static_cast<std::size_t>(std::max(1, r.from / r.to) * 80);
      const std::size_t edge = reach * static_cast<std::size_t>(r.to) / r.from;
      const std::vector<float> sine = Sine(r.from, hertz, r.from / 4 + 2 * reach);
      const Heard heard = Measure(resampler.Run(sine), r.to, hertz, edge);
      EXPECT_LT(std::abs(heard.gain_db), tone.flat_db);
      EXPECT_GT(heard.sinad_db, tone.sinad_db);
    }
  }
}

}  // namespace
