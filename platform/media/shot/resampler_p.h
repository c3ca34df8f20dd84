// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Changes the rate of one channel of sound with a band-limited windowed-sinc filter: a Kaiser
// window over 32 zero crossings a side of a sinc cut off just below the lower rate's Nyquist
// frequency. The filter's coefficients are worked out once, for each fraction of an input
// frame an output frame can fall on when there are few (44.1 kHz to 48 kHz has 160), else for
// a fixed grid of fractions between which it interpolates: the table holds at most about
// 200 KiB, whatever the rates. Used on the thread that opens the sound; one object may resample any
// number of channels, from any thread.
class Resampler {
 public:
  // Both rates are above 0 and `in_rate` at most kMostDown times `out_rate`.
  Resampler(int in_rate, int out_rate);

  static constexpr int kMostDown = 256;

  // How many frames `in_frames` frames become: the same time at the new rate, rounded.
  std::size_t OutputFrames(std::size_t in_frames) const;

  // `in` at the new rate, OutputFrames(in.size()) samples. Beyond both ends of `in` is silence.
  std::vector<float> Run(std::span<const float> in) const;

 private:
  std::uint64_t in_rate_;
  std::uint64_t out_rate_;
  std::size_t half_width_ = 0;  // input frames a side of an output frame that it draws on
  std::size_t taps_ = 0;        // coefficients a row, rounded up to whole blocks
  std::uint64_t rows_ = 0;      // fractions of an input frame there are rows for
  bool exact_ = false;          // whether each output frame falls on a row's fraction
  std::vector<float> table_;    // rows_ + 1 rows of taps_
};
