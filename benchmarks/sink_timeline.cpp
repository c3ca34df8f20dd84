// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "sink_timeline.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "mono_float_format.h"

namespace bench {

namespace {

// Must read the same monotonic clock as the start times given to Keep, since deadlines and quiet
// spans are compared directly with those stamps.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SinkTimeline::SinkTimeline(float threshold) : threshold_(threshold) {
  // Non-blocking, so that neither the capture's write in Publish nor the read in WaitForNews can
  // stall its thread.
  news_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (news_fd_ < 0) throw std::runtime_error("cannot make the recorder's eventfd");
}

SinkTimeline::~SinkTimeline() { close(news_fd_); }

void SinkTimeline::WaitForNews(std::int64_t deadline_ns) const {
  // Rounded up to whole milliseconds: with 300,000 ns left this gives 1, not 0, which would return
  // at once and make the callers' loops spin until the deadline.
  const std::int64_t left_ms = (deadline_ns - NowNs() + 999'999) / 1'000'000;
  if (left_ms <= 0) return;
  pollfd news{news_fd_, POLLIN, 0};
  // May return early, after a second at most or on news of no interest, so callers test their own
  // condition again in a loop.
  if (poll(&news, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 1000))) > 0) {
    std::uint64_t count = 0;
    // Reading sets the eventfd's counter back to zero, merging several Publish calls into one
    // wake. Left unread, it would make the next poll return immediately.
    [[maybe_unused]] const ssize_t read_bytes = read(news_fd_, &count, sizeof count);
  }
}

std::optional<SinkTimeline::LoudSample> SinkTimeline::FirstLoudSampleSince(
    std::int64_t since_ns, std::int64_t deadline_ns) {
  for (;;) {
    const std::uint64_t count = loud_count_.load(std::memory_order_acquire);
    // In the order heard, so the first that ends at or after `since_ns` is found by halving,
    // over the newer half of the ring, which the data thread is not overwriting.
    const std::uint64_t oldest = count > kKeptLoud / 2 ? count - kKeptLoud / 2 : 0;
    std::uint64_t low = oldest, high = count;
    while (low < high) {
      const std::uint64_t middle = low + (high - low) / 2;
      // Compares the buffer's last loud sample, so a buffer straddling `since_ns` matches, and the
      // time returned may be earlier: loud from 90 to 110 with `since_ns` 100 gives 90.
      if (loud_[middle % kKeptLoud].last_ns < since_ns) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low < count) {
      const Loud& loud = loud_[low % kKeptLoud];
      return LoudSample{loud.first_ns, loud.first_frame};
    }
    // Checked after the search, so a deadline already past still gets one look at what is kept.
    if (NowNs() >= deadline_ns) return std::nullopt;
    WaitForNews(deadline_ns);
  }
}

std::vector<float> SinkTimeline::Samples(std::uint64_t first, std::size_t count,
                                         std::int64_t deadline_ns) {
  while (frames_.load(std::memory_order_acquire) < first + count && NowNs() < deadline_ns) {
    WaitForNews(deadline_ns);
  }
  if (frames_.load(std::memory_order_acquire) < first + count) return {};
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = kept_[(first + i) % kKeptFrames];
  // Frames older than the ring may have been written over while they were read.
  if (frames_.load(std::memory_order_acquire) - first > kKeptFrames) return {};
  return samples;
}

bool SinkTimeline::MissedCyclesWithin(std::uint64_t first, std::size_t count) const {
  const std::uint64_t missed = missed_count_.load(std::memory_order_acquire);
  const std::uint64_t oldest = missed > kKeptMissed / 2 ? missed - kKeptMissed / 2 : 0;
  for (std::uint64_t i = oldest; i < missed; ++i) {
    const std::uint64_t at = missed_at_[i % kKeptMissed];
    // A gap lies just before frame `at`, so one at `first` precedes the range. With `first` 100
    // and `count` 50, 101 to 150 count and 100 does not.
    if (at > first && at <= first + count) return true;
  }
  return false;
}

std::int64_t SinkTimeline::WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns) {
  for (;;) {
    const std::uint64_t count = loud_count_.load(std::memory_order_acquire);
    const std::int64_t last = count == 0 ? 0 : loud_[(count - 1) % kKeptLoud].last_ns;
    const std::int64_t now = NowNs();
    if (now - last >= quiet_ns || now >= deadline_ns) return last;
    // Sleeps until the quiet would be complete; a later loud buffer moves `last`, and with it this
    // time, on.
    WaitForNews(std::min(last + quiet_ns, deadline_ns));
  }
}

std::uint32_t SinkTimeline::LargestBufferFrames() const {
  return largest_buffer_.load(std::memory_order_acquire);
}

void SinkTimeline::ResetLargestBuffer() { largest_buffer_.store(0, std::memory_order_release); }

void SinkTimeline::NoteMissed() {
  const std::uint64_t missed = missed_count_.load(std::memory_order_relaxed);
  // The index the next kept sample will get, so this has to be called before Keep takes the buffer
  // that follows the gap.
  missed_at_[missed % kKeptMissed] = frames_.load(std::memory_order_relaxed);
  missed_count_.store(missed + 1, std::memory_order_release);
}

void SinkTimeline::Publish() {
  const std::uint64_t one = 1;
  // The result can be ignored: a write refused because the counter is full leaves the eventfd
  // readable anyway.
  [[maybe_unused]] const ssize_t written = write(news_fd_, &one, sizeof one);
}

void SinkTimeline::Keep(const float* samples, std::uint32_t frames, std::int64_t start_ns) {
  const std::uint64_t first_frame = frames_.load(std::memory_order_relaxed);
  int first = -1, last = -1;
  for (std::uint32_t i = 0; i < frames; ++i) {
    kept_[(first_frame + i) % kKeptFrames] = samples[i];
    if (std::fabs(samples[i]) >= threshold_) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  // Stored before `loud_count_`, so a reader that sees a loud entry can already fetch the samples
  // at its frame.
  frames_.store(first_frame + frames, std::memory_order_release);
  if (frames > largest_buffer_.load(std::memory_order_relaxed)) {
    largest_buffer_.store(frames, std::memory_order_release);
  }
  if (first < 0) return;
  const auto at = [&](int frame) {
    // Multiplies before dividing to keep the precision: at 48 kHz, frame 480 lies 10,000,000 ns
    // after `start_ns`.
    return start_ns + static_cast<std::int64_t>(frame) * 1'000'000'000LL / kStreamRate;
  };
  const std::uint64_t count = loud_count_.load(std::memory_order_relaxed);
  loud_[count % kKeptLoud] = {at(first), at(last), first_frame + static_cast<std::uint64_t>(first)};
  loud_count_.store(count + 1, std::memory_order_release);
}

}  // namespace bench
