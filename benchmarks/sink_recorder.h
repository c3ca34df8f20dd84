// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Listens to a sink's monitor on the PipeWire server named by the environment, and says
// when loud samples reached the sink, on the monotonic clock.
//
// The capture is passive: it never keeps the sink running, so a sink with nothing playing
// still suspends, and resumes only for what the players send; and it asks for the longest
// period (8192 frames), so that it never makes the graph's period shorter than the players'
// own. Each buffer is stamped with the start of the graph cycle it came in (pw_time.now, the
// driver's CLOCK_MONOTONIC time), and a sample with its frame's place in the buffer at 48 kHz.
// The last minute of samples is kept, to compare a sound heard with the one sent.

#pragma once

#include <pipewire/pipewire.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class SinkRecorder {
 public:
  // Connects to the monitor of `sink_name`; throws std::runtime_error when the stream cannot
  // be created. Loud means a sample of at least `threshold` (full scale 1.0).
  SinkRecorder(const std::string& sink_name, float threshold);
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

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

  // The largest buffer seen since the start or the last reset, in frames: the graph's quantum.
  std::uint32_t LargestBufferFrames();
  void ResetLargestBuffer();

 private:
  // Stops the loop and frees the stream and the loop.
  void Destroy();
  static void OnProcess(void* data);
  void Process();

  // Per loud buffer: its first and last loud sample.
  struct Loud {
    std::int64_t first_ns;
    std::int64_t last_ns;
    std::uint64_t first_frame;
  };
  // The samples kept, a ring of a minute; frame n at n % size.
  static constexpr std::size_t kKeptFrames = std::size_t{1} << 22;

  const float threshold_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  pw_stream_events events_{};
  spa_hook listener_{};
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
