// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a sink's monitor heard, compared with the sound that should have been heard. Sounds
// are one channel of float samples at the monitor's rate, full scale 1.0.

// A mono 16-bit PCM WAV file of `samples` (each in -1..1) at `rate`, written with libsndfile.
// Throws std::runtime_error when it cannot be written.
void WriteWavFile(const std::string& path, int rate, const std::vector<float>& samples);

// The first channel of the WAV file at `path`, resampled to `rate`. Throws
// std::runtime_error when it cannot be read.
std::vector<float> ReadWavFile(const std::string& path, int rate);

// One channel of interleaved samples with `channels` channels.
std::vector<float> ChannelOf(const std::vector<float>& interleaved, int channels, int channel);

// Seconds of deterministic white noise at half scale: every sample differs from its
// neighbours, so a cut, a gap or a second start anywhere in it shows sample by sample.
std::vector<float> NoiseBurst(int rate, double seconds);

// How many whole, sample-exact copies of `shot` `heard` holds (within 16-bit quantisation and
// the small gain of a format conversion), and whether anything else sounds besides them.
struct ExactCopies {
  int copies = 0;
  bool only_copies = true;
  std::string details;  // where the first stray or broken sound is, for a failure message
};
ExactCopies FindExactCopies(const std::vector<float>& heard, const std::vector<float>& shot);

// The best alignment of `expected` in `heard`, for a sound that was resampled on its way so
// that no sample-exact match is possible.
struct Alignment {
  double correlation = 0;  // normalised, over the expected sound's length
  // The lowest correlation of any 20 ms block where the expected sound is clearly audible:
  // a gap or a cut late in a sound that dies away hardly moves the whole one.
  double worst_block_correlation = 0;
  std::size_t loud_frames = 0;  // first to last loud sample heard, in frames
  std::size_t expected_loud_frames = 0;
  std::size_t stray_loud_frames = 0;  // loud samples heard outside the aligned sound
};
Alignment AlignSound(const std::vector<float>& heard, const std::vector<float>& expected);
