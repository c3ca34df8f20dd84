// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/heard_sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

// Louder than any rounding of silence, far quieter than any sound a test plays.
constexpr float kLoud = 1e-3f;

// A sample heard matches one expected within two steps of 16-bit quantisation (a conversion
// through float may scale by 32767/32768 and truncate) plus that scale's share.
bool Matches(float heard, float expected) {
  // For an expected 0.5 the tolerance is about 0.000061 + 0.00005 = 0.000111.
  return std::fabs(heard - expected) <= 2.0f / 32768.0f + 1e-4f * std::fabs(expected);
}

bool IsLoud(float sample) { return std::fabs(sample) > kLoud; }

// Gives the index of the first loud sample at or after `from`. When there is none it gives the
// size, or `from` itself if that already lies beyond the end, so callers looping on it test with
// `<`.
std::size_t FirstLoud(const std::vector<float>& sound, std::size_t from) {
  while (from < sound.size() && !IsLoud(sound[from])) ++from;
  return from;
}

std::size_t LoudSpan(const std::vector<float>& sound, std::size_t begin, std::size_t end) {
  // These starting values leave first equal to end when nothing is loud, which gives 0. Quiet
  // samples between loud ones count: loud samples at 5 and 9 alone give 5.
  std::size_t first = end;
  std::size_t last = begin;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsLoud(sound[i])) continue;
    first = std::min(first, i);
    last = i;
  }
  return first < end ? last - first + 1 : 0;
}

// The normalised correlation of `expected` with `heard` from `start` on, over the frames
// [begin, end) of `expected`.
double Correlation(const std::vector<float>& heard, const std::vector<float>& expected,
                   std::size_t start, std::size_t begin, std::size_t end) {
  double product = 0, heard_energy = 0, expected_energy = 0;
  for (std::size_t i = begin; i < end; ++i) {
    // Frames past the end of the recording count as silence, so a sound cut short lowers the
    // result instead of reading out of bounds.
    const double h = start + i < heard.size() ? heard[start + i] : 0.0;
    product += h * expected[i];
    heard_energy += h * h;
    expected_energy += static_cast<double>(expected[i]) * expected[i];
  }
  // Dividing by both energies makes the result independent of volume. A silent side has no energy
  // and would divide by zero, so it gives 0.
  return heard_energy > 0 && expected_energy > 0
             ? product / std::sqrt(heard_energy * expected_energy)
             : 0;
}

double WorstBlockCorrelation(const std::vector<float>& heard, const std::vector<float>& expected,
                             std::size_t start) {
  // 20 ms at 48 kHz; audible: a root mean square above the loudness threshold.
  constexpr std::size_t kBlock = 960;
  // Stays 1 if no block is audible. A block that is audible in the expected sound but silent in
  // the recording brings it down to 0.
  double worst = 1;
  for (std::size_t begin = 0; begin < expected.size(); begin += kBlock) {
    const std::size_t end = std::min(expected.size(), begin + kBlock);
    double energy = 0;
    for (std::size_t i = begin; i < end; ++i)
      energy += static_cast<double>(expected[i]) * expected[i];
    // The last block may be shorter than 960 frames, so the mean uses its real length. Quiet
    // blocks are skipped because rounding noise would dominate their correlation.
    if (std::sqrt(energy / static_cast<double>(end - begin)) <= kLoud) continue;
    worst = std::min(worst, Correlation(heard, expected, start, begin, end));
  }
  return worst;
}

// Lets unique_ptr close the file on every way out, including the throws; it is not called for a
// null handle.
struct CloseFile {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

void WriteWavFile(const std::string& path, int rate, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const std::unique_ptr<SNDFILE, CloseFile> file(sf_open(path.c_str(), SFM_WRITE, &info));
  // With no handle to ask, sf_strerror(nullptr) gives the reason the last open failed.
  if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  const auto count = static_cast<sf_count_t>(samples.size());
  // The count is in samples, which equals frames here because the file has one channel. A short
  // write is an error too.
  if (sf_write_float(file.get(), samples.data(), count) != count) {
    throw std::runtime_error("cannot write " + path + ": " + sf_strerror(file.get()));
  }
}

std::vector<float> ReadWavFile(const std::string& path, int rate) {
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, CloseFile> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
  // Fewer frames may be read than the header announces; the unread tail is dropped so it does not
  // pass for silence.
  interleaved.resize(static_cast<std::size_t>(read * info.channels));
  const std::vector<float> own = ChannelOf(interleaved, info.channels, 0);
  if (info.samplerate == rate || own.empty()) return own;
  // Windowed-sinc interpolation, close to what a good resampler gives, so that a comparison
  // shows the faults of the stream rather than those of a crude resampler.
  constexpr int kTaps = 32;
  // Source frames per output frame: 24000 Hz read at 48000 gives 0.5, and 96000 gives 2. In the
  // second case the cutoff falls to 0.5, which filters out what the lower rate cannot hold.
  const double step = static_cast<double>(info.samplerate) / rate;
  const double cutoff = std::min(1.0, 1.0 / step);
  std::vector<float> resampled(static_cast<std::size_t>(own.size() / step));
  for (std::size_t i = 0; i < resampled.size(); ++i) {
    const double at = i * step;
    const auto centre = static_cast<long>(at);
    double sum = 0;
    // Takes 32 source samples on either side of the wanted position. Those beyond the ends of the
    // sound are skipped, which treats them as silence.
    for (long k = centre - kTaps + 1; k <= centre + kTaps; ++k) {
      if (k < 0 || k >= static_cast<long>(own.size())) continue;
      const double x = at - k;
      // The limit of sin(x)/x at 0 is 1; computing it there would divide zero by zero.
      const double sinc = x == 0 ? 1 : std::sin(M_PI * cutoff * x) / (M_PI * cutoff * x);
      // Falls from 1 at the centre to 0 at 32 samples away, so the cut-off sinc has no hard edge.
      const double window = 0.5 + 0.5 * std::cos(M_PI * x / kTaps);
      sum += own[static_cast<std::size_t>(k)] * cutoff * sinc * window;
    }
    resampled[i] = static_cast<float>(sum);
  }
  return resampled;
}

std::vector<float> ChannelOf(const std::vector<float>& interleaved, int channels, int channel) {
  std::vector<float> one;
  one.reserve(interleaved.size() / static_cast<std::size_t>(channels));
  // For two channels and channel 1 this visits indices 1, 3, 5 and so on.
  for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size();
       i += static_cast<std::size_t>(channels)) {
    one.push_back(interleaved[i]);
  }
  return one;
}

std::vector<float> NoiseBurst(int rate, double seconds) {
  std::vector<float> noise(static_cast<std::size_t>(rate * seconds));
  // A fixed seed makes each call with the same arguments return the same noise.
  std::uint32_t state = 12345;
  for (float& sample : noise) {
    state = state * 1664525u + 1013904223u;
    // Whole 16-bit steps, at least a tenth of full scale, so every sample is loud.
    const int magnitude = 3277 + static_cast<int>((state >> 8) % 13107);
    // The top bit for the sign: the low bits of this generator repeat within a few samples.
    sample = static_cast<float>((state >> 31) ? magnitude : -magnitude) / 32768.0f;
  }
  return noise;
}

// Jumps from one loud sample to the next, takes each as the start of a copy and compares the whole
// shot there. The first mismatch ends the search, so `copies` then counts only those before it.
ExactCopies FindExactCopies(const std::vector<float>& heard, const std::vector<float>& shot) {
  ExactCopies result;
  const std::size_t lead = FirstLoud(shot, 0);
  // Also catches an empty shot, which would match everywhere without moving the search on.
  if (lead == shot.size()) throw std::invalid_argument("the expected shot is silent");
  for (std::size_t at = FirstLoud(heard, 0); at < heard.size(); at = FirstLoud(heard, at)) {
    // The loud sample found belongs to the shot's first loud one, not its first frame. With 3
    // quiet frames leading the shot, a loud sample at 100 puts the start at 97.
    const std::size_t start = at >= lead ? at - lead : 0;
    std::size_t i = 0;
    while (i < shot.size() && start + i < heard.size() && Matches(heard[start + i], shot[i])) ++i;
    if (i < shot.size()) {
      result.only_copies = false;
      result.details = "at frame " + std::to_string(start) + " a sound differs from the shot's " +
                       "sample " + std::to_string(i) + " on (" +
                       (start + i < heard.size() ? "heard " + std::to_string(heard[start + i])
                                                 : std::string("the recording ends")) +
                       ", expected " + std::to_string(shot[i]) + ")";
      return result;
    }
    ++result.copies;
    // Continues right behind this copy, so back-to-back copies are counted separately.
    at = start + shot.size();
  }
  return result;
}

Alignment AlignSound(const std::vector<float>& heard, const std::vector<float>& expected) {
  Alignment result;
  result.expected_loud_frames = LoudSpan(expected, 0, expected.size());
  const std::size_t first_heard = FirstLoud(heard, 0);
  const std::size_t lead = FirstLoud(expected, 0);
  // If either sound is silent there is nothing to align, and the correlations stay 0.
  if (first_heard == heard.size() || lead == expected.size()) return result;
  // The resampler may move the first loud sample by a few frames either way.
  constexpr std::size_t kSearch = 64;
  // Lines up the first loud samples: heard at 1000 with 10 quiet frames leading the expected sound
  // gives 990, and starts 926 to 1054 are tried.
  const std::size_t guess = first_heard >= lead ? first_heard - lead : 0;
  const std::size_t from = guess >= kSearch ? guess - kSearch : 0;
  std::size_t best_start = guess;
  for (std::size_t start = from; start <= guess + kSearch; ++start) {
    const double correlation = Correlation(heard, expected, start, 0, expected.size());
    // The correlation starts at 0, so only a positive match can move best_start away from the
    // guess.
    if (correlation > result.correlation) {
      result.correlation = correlation;
      best_start = start;
    }
  }
  result.worst_block_correlation = WorstBlockCorrelation(heard, expected, best_start);
  const std::size_t end = std::min(heard.size(), best_start + expected.size());
  result.loud_frames = LoudSpan(heard, best_start, end);
  for (std::size_t i = 0; i < heard.size(); ++i) {
    // Correlation looks only inside the aligned stretch, so a second start or a late click
    // elsewhere shows up only in this count.
    if ((i < best_start || i >= end) && IsLoud(heard[i])) ++result.stray_loud_frames;
  }
  return result;
}
