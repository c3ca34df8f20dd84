// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/resampler_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>

namespace {

constexpr int kZeroCrossings = 32;
// The cutoff, as a share of the lower rate's Nyquist frequency: the filter's transition band
// lies below it, so that what folds back is attenuated by the window's full stopband.
constexpr double kCutoff = 0.95;
// About 90 dB of stopband.
constexpr double kKaiserBeta = 9.0;
// Rows a zero crossing of the sinc where the filter is interpolated between rows: the error of
// the straight line between two rows falls with the square of their spacing, to about -106 dB
// of the sound at this many. The zero crossings stretch over more input frames as the cutoff
// falls, so the rows an input frame needs fall with it, and the table holds about
// 2 * kZeroCrossings * kRowsAZeroCrossing coefficients whatever the two rates are.
constexpr double kRowsAZeroCrossing = 512.0;
// Coefficients are summed in blocks of this many, which the compiler turns into vector code.
constexpr std::size_t kBlock = 8;

// The zeroth modified Bessel function of the first kind for x >= 0, to a relative error below
// 2e-7 (Abramowitz and Stegun 9.8.1 and 9.8.2): far finer than a float coefficient needs.
double BesselI0(double x) {
  if (x < 3.75) {
    const double t = x * x / (3.75 * 3.75);
    return 1.0 + t * (3.5156229 +
                      t * (3.0899424 +
                           t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
  }
  const double t = 3.75 / x;
  return std::exp(x) / std::sqrt(x) *
         (0.39894228 +
          t * (0.01328592 +
               t * (0.00225319 +
                    t * (-0.00157565 +
                         t * (0.00916281 +
                              t * (-0.02057706 +
                                   t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

// Sums of products four at a time, in vector registers where the machine has them, with two
// sums going at once so that neither waits for the other.
using Quad = float __attribute__((vector_size(4 * sizeof(float))));
static_assert(kBlock == 8);

float Dot(const float* coefficients, const float* samples, std::size_t count) {
  Quad sums[2] = {};
  for (std::size_t i = 0; i < count; i += kBlock) {
    Quad a[2];
    Quad b[2];
    std::memcpy(a, coefficients + i, sizeof a);
    std::memcpy(b, samples + i, sizeof b);
    sums[0] += a[0] * b[0];
    sums[1] += a[1] * b[1];
  }
  const Quad sum = sums[0] + sums[1];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

}  // namespace

Resampler::Resampler(int in_rate, int out_rate)
    : in_rate_(static_cast<std::uint64_t>(in_rate)),
      out_rate_(static_cast<std::uint64_t>(out_rate)) {
  // The cutoff in cycles per input frame, over the input's Nyquist frequency.
  const double scale = kCutoff * std::min(1.0, static_cast<double>(out_rate_) / in_rate_);
  half_width_ = static_cast<std::size_t>(std::ceil(kZeroCrossings / scale));
  taps_ = (2 * half_width_ + kBlock - 1) / kBlock * kBlock;
  // Where the output frames fall on fewer fractions of an input frame than the rows that
  // interpolation would take, each fraction has a row of its own.
  const std::uint64_t phases = out_rate_ / std::gcd(in_rate_, out_rate_);
  const auto interpolated_rows = static_cast<std::uint64_t>(std::ceil(kRowsAZeroCrossing * scale));
  exact_ = phases <= interpolated_rows;
  rows_ = exact_ ? phases : std::max<std::uint64_t>(interpolated_rows, 2);
  table_.assign((rows_ + 1) * taps_, 0.0f);
  const double width = static_cast<double>(half_width_);
  const double window_peak = BesselI0(kKaiserBeta);
  std::vector<double> values(2 * half_width_);
  // The kernel is even, so the row for fraction 1 - f is the row for f backwards: only the
  // first half is worked out.
  for (std::uint64_t row = 0; row <= rows_ / 2; ++row) {
    float* coefficients = &table_[row * taps_];
    const double fraction = static_cast<double>(row) / static_cast<double>(rows_);
    double sum = 0.0;
    // The sinc's numerator, sin(pi scale x), from one tap to the next by rotation.
    const double first = std::numbers::pi * scale * (fraction + width - 1.0);
    const double step = std::numbers::pi * scale;
    double sine = std::sin(first);
    double cosine = std::cos(first);
    const double step_sine = std::sin(step);
    const double step_cosine = std::cos(step);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // How far the input frame this tap reads lies before the output frame's time.
      const double x = fraction + width - 1.0 - static_cast<double>(i);
      const double u = std::numbers::pi * scale * x;
      const double sinc = std::abs(u) < 1e-9 ? 1.0 : sine / u;
      const double edge = x / width;
      const double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - edge * edge)));
      values[i] = sinc * window / window_peak;
      sum += values[i];
      const double next_sine = sine * step_cosine - cosine * step_sine;  // sin(a - step)
      cosine = cosine * step_cosine + sine * step_sine;
      sine = next_sine;
    }
    // Each row sums to one, so that a constant stays that constant.
    for (std::size_t i = 0; i < values.size(); ++i) {
      coefficients[i] = static_cast<float>(values[i] / sum);
    }
    std::reverse_copy(coefficients, coefficients + values.size(), &table_[(rows_ - row) * taps_]);
  }
}

std::size_t Resampler::OutputFrames(std::size_t in_frames) const {
  return static_cast<std::size_t>((in_frames * out_rate_ + in_rate_ / 2) / in_rate_);
}

std::vector<float> Resampler::Run(std::span<const float> in) const {
  const std::size_t frames = OutputFrames(in.size());
  std::vector<float> out(frames);
  if (frames == 0) return out;
  // The input with silence around it: output frame j, at input time n + fraction, reads
  // padded[n + 1] to padded[n + taps_], input frames n - half_width_ + 1 onwards.
  const std::size_t last_n = static_cast<std::size_t>((frames - 1) * in_rate_ / out_rate_);
  std::vector<float> padded(last_n + 1 + taps_, 0.0f);
  std::copy_n(in.begin(), std::min(in.size(), padded.size() - half_width_),
              padded.begin() + static_cast<std::ptrdiff_t>(half_width_));
  const std::uint64_t unit = std::gcd(in_rate_, out_rate_);
  const std::uint64_t units = out_rate_ / unit;  // an input frame's
  const std::uint64_t step = in_rate_ / out_rate_;
  const std::uint64_t step_rest = in_rate_ % out_rate_ / unit;
  const double to_rows = static_cast<double>(rows_) / static_cast<double>(units);
  // Where many more output frames fall in one input frame than there are rows (a sound of a
  // few hertz), each row's sum over the input is worked out once for the input frame, and the
  // output frames interpolate between those: the same sums, far fewer of them.
  const bool rows_once = !exact_ && 2 * out_rate_ > (rows_ + 1) * in_rate_;
  std::vector<float> row_sums(rows_once ? rows_ + 1 : 0);
  std::size_t summed_n = SIZE_MAX;
  std::size_t n = 0;
  std::uint64_t rest = 0;  // the output frame's time past input frame n, in units
  for (std::size_t j = 0; j < frames; ++j) {
    const float* samples = &padded[n + 1];
    if (exact_) {
      out[j] = Dot(&table_[rest * taps_], samples, taps_);
    } else {
      const double position = static_cast<double>(rest) * to_rows;
      const auto row = static_cast<std::size_t>(position);
      const float weight = static_cast<float>(position - static_cast<double>(row));
      const float* below = &table_[row * taps_];
      if (!rows_once) {
        out[j] = Dot(below, samples, taps_) * (1.0f - weight) +
                 Dot(below + taps_, samples, taps_) * weight;
      } else {
        if (summed_n != n) {
          for (std::size_t r = 0; r <= rows_; ++r) {
            row_sums[r] = Dot(&table_[r * taps_], samples, taps_);
          }
          summed_n = n;
        }
        out[j] = row_sums[row] * (1.0f - weight) + row_sums[row + 1] * weight;
      }
    }
    n += step;
    rest += step_rest;
    if (rest >= units) {
      rest -= units;
      ++n;
    }
  }
  return out;
}
