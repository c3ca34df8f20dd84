// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What a capture of a sink's monitor heard, on the monotonic clock: the last minute of samples
// and where the loud ones lie, for the questions the whole-process harness asks (when did a
// sound first reach the sink, what did it sound like). A capture front-end (sink_recorder.h on
// PipeWire, pulse_sink_recorder.h on PulseAudio) hands it each buffer with the time of its
// first sample; the questions come from the harness's thread.

#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace bench {

class SinkTimeline {
 public:
  // Loud means a sample of at least `threshold` (full scale 1.0).
  explicit SinkTimeline(float threshold) : threshold_(threshold) {}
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

  // Waits until no loud sample has come for `quiet_ns` (or `deadline_ns` passes) and returns
  // the time of the last loud sample, 0 if there was none.
  std::int64_t WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns);

  // The largest buffer seen since the start or the last reset, in frames.
  std::uint32_t LargestBufferFrames();
  void ResetLargestBuffer();

 protected:
  ~SinkTimeline() = default;
  // On the capture's thread: `frames` mono samples at 48 kHz, the first at `first_ns`.
  void Note(const float* samples, std::uint32_t frames, std::int64_t first_ns);

 private:
  // Per loud buffer: its first and last loud sample.
  struct Loud {
    std::int64_t first_ns;
    std::int64_t last_ns;
    std::uint64_t first_frame;
  };
  // The samples kept, a ring of a minute; frame n at n % size.
  static constexpr std::size_t kKeptFrames = std::size_t{1} << 22;

  const float threshold_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Loud> loud_;
  std::uint32_t largest_buffer_ = 0;
  std::vector<float> kept_ = std::vector<float>(kKeptFrames);
  std::uint64_t frames_ = 0;
  // The count of frames a Samples call waits for; 0 when none waits.
  std::uint64_t wanted_frames_ = 0;
};

}  // namespace bench
