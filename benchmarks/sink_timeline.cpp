// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "sink_timeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "mono_float_format.h"

namespace bench {

namespace {

std::chrono::steady_clock::time_point AtNs(std::int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

std::optional<SinkTimeline::LoudSample> SinkTimeline::FirstLoudSampleSince(
    std::int64_t since_ns, std::int64_t deadline_ns) {
  std::unique_lock lock(mutex_);
  std::optional<LoudSample> found;
  changed_.wait_until(lock, AtNs(deadline_ns), [&] {
    // In the order heard, so the first that ends at or after `since_ns` is found by halving.
    const auto loud = std::lower_bound(
        loud_.begin(), loud_.end(), since_ns,
        [](const Loud& heard, std::int64_t since) { return heard.last_ns < since; });
    if (loud == loud_.end()) return false;
    found = LoudSample{loud->first_ns, loud->first_frame};
    return true;
  });
  return found;
}

std::vector<float> SinkTimeline::Samples(std::uint64_t first, std::size_t count,
                                         std::int64_t deadline_ns) {
  std::unique_lock lock(mutex_);
  wanted_frames_ = first + count;
  changed_.wait_until(lock, AtNs(deadline_ns), [&] { return frames_ >= first + count; });
  wanted_frames_ = 0;
  if (frames_ < first + count || frames_ - first > kKeptFrames) return {};
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = kept_[(first + i) % kKeptFrames];
  return samples;
}

std::int64_t SinkTimeline::WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const std::int64_t last = loud_.empty() ? 0 : loud_.back().last_ns;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now - last >= quiet_ns || now >= deadline_ns) return last;
    changed_.wait_until(lock, AtNs(std::min(last + quiet_ns, deadline_ns)));
  }
}

std::uint32_t SinkTimeline::LargestBufferFrames() {
  std::lock_guard lock(mutex_);
  return largest_buffer_;
}

void SinkTimeline::ResetLargestBuffer() {
  std::lock_guard lock(mutex_);
  largest_buffer_ = 0;
}

void SinkTimeline::Note(const float* samples, std::uint32_t frames, std::int64_t first_ns) {
  int first = -1, last = -1;
  for (std::uint32_t i = 0; i < frames; ++i) {
    if (std::fabs(samples[i]) >= threshold_) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  std::lock_guard lock(mutex_);
  for (std::uint32_t i = 0; i < frames; ++i) kept_[(frames_ + i) % kKeptFrames] = samples[i];
  const std::uint64_t first_frame = frames_;
  frames_ += frames;
  largest_buffer_ = std::max(largest_buffer_, frames);
  if (wanted_frames_ != 0 && frames_ >= wanted_frames_) changed_.notify_all();
  if (first < 0) return;
  const auto at = [&](int frame) {
    return first_ns + static_cast<std::int64_t>(frame) * 1'000'000'000LL / kStreamRate;
  };
  loud_.push_back({at(first), at(last), first_frame + static_cast<std::uint64_t>(first)});
  changed_.notify_all();
}

}  // namespace bench
