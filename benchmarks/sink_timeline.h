// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What a capture of a sink's monitor heard, on the monotonic clock: the last minute of samples
// and where the loud ones lie, for the questions the whole-process harness asks (when did a
// sound first reach the sink, what did it sound like, did the capture miss any of it). A
// capture (sink_recorder.h on PipeWire, pulse_sink_recorder.h on PulseAudio) hands it each
// buffer with the time of its first sample.
//
// Threads: the capture's thread keeps and notes (Keep, NoteMissed, Publish), taking no lock and
// allocating nothing, so that PipeWire's real-time data thread can; it publishes through
// atomics and wakes the reader through an eventfd. Every other member is called from one
// thread, the bench's.

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace bench {

class SinkTimeline {
 public:
  SinkTimeline(const SinkTimeline&) = delete;
  SinkTimeline& operator=(const SinkTimeline&) = delete;

  // A loud sample: its time, and its place in the count of frames recorded.
  struct LoudSample {
    std::int64_t ns;
    std::uint64_t frame;
  };
  // The first loud sample of the first buffer with loud samples stamped at or after
  // `since_ns`, waiting for it until `deadline_ns`; nullopt when none came.
  std::optional<LoudSample> FirstLoudSampleSince(std::int64_t since_ns, std::int64_t deadline_ns);
  // Its time only.
  std::optional<std::int64_t> FirstLoudSince(std::int64_t since_ns, std::int64_t deadline_ns) {
    const std::optional<LoudSample> loud = FirstLoudSampleSince(since_ns, deadline_ns);
    return loud ? std::optional<std::int64_t>(loud->ns) : std::nullopt;
  }
  // The `count` samples recorded from frame `first` on, waiting until `deadline_ns` for them
  // to come; empty when they did not, or are no longer kept.
  std::vector<float> Samples(std::uint64_t first, std::size_t count, std::int64_t deadline_ns);
  // Whether the capture missed samples among the frames after `first` up to `first + count`:
  // then what it holds there is not what the sink played.
  bool MissedCyclesWithin(std::uint64_t first, std::size_t count) const;

  // Waits until no loud sample has come for `quiet_ns` (or `deadline_ns` passes) and returns
  // the time of the last loud sample, 0 if there was none.
  std::int64_t WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns);

  // The largest buffer seen since the start or the last reset, in frames (on PipeWire the
  // graph's quantum).
  std::uint32_t LargestBufferFrames() const;
  void ResetLargestBuffer();

 protected:
  // Loud means a sample of at least `threshold` (full scale 1.0). Throws std::runtime_error
  // when the eventfd cannot be made.
  explicit SinkTimeline(float threshold);
  ~SinkTimeline();

  // On the capture's thread: keeps one buffer of mono samples at 48 kHz, the first at
  // `start_ns`, and notes its loud ones.
  void Keep(const float* samples, std::uint32_t frames, std::int64_t start_ns);
  // On the capture's thread: samples were missed just before the next one kept.
  void NoteMissed();
  // On the capture's thread: wakes the bench's thread for what was kept.
  void Publish();

 private:
  // Waits until the capture has published something new, or until `deadline_ns`.
  void WaitForNews(std::int64_t deadline_ns) const;

  // Per loud buffer: its first and last loud sample.
  struct Loud {
    std::int64_t first_ns = 0;
    std::int64_t last_ns = 0;
    std::uint64_t first_frame = 0;
  };
  // The samples kept, a ring of a minute; frame n at n % size.
  static constexpr std::size_t kKeptFrames = std::size_t{1} << 22;
  // The loud buffers and the missed cycles kept, rings as well (minutes of both).
  static constexpr std::size_t kKeptLoud = std::size_t{1} << 16;
  static constexpr std::size_t kKeptMissed = std::size_t{1} << 12;

  const float threshold_;
  int news_fd_ = -1;
  // Written by the capture's thread only; each count is stored (release) after what it counts.
  std::vector<float> kept_ = std::vector<float>(kKeptFrames);
  std::atomic<std::uint64_t> frames_{0};
  std::vector<Loud> loud_ = std::vector<Loud>(kKeptLoud);
  std::atomic<std::uint64_t> loud_count_{0};
  // The frame at which recording went on after samples it missed.
  std::array<std::uint64_t, kKeptMissed> missed_at_{};
  std::atomic<std::uint64_t> missed_count_{0};
  std::atomic<std::uint32_t> largest_buffer_{0};
};

}  // namespace bench
