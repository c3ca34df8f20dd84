// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Listens to a sink's monitor on the PipeWire server named by the environment, and says
// when loud samples reached the sink, on the monotonic clock.
//
// The capture is passive: it never keeps the sink running, so a sink with nothing playing
// still suspends, and resumes only for what the players send. Each buffer is stamped with the
// start of the graph cycle it came in (pw_time.now, the driver's CLOCK_MONOTONIC time), and
// a sample with its frame's place in the buffer at 48 kHz.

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

  // The time of the first loud sample of the first buffer with loud samples stamped at or
  // after `since_ns`, waiting for it until `deadline_ns`; nullopt when none came.
  std::optional<std::int64_t> FirstLoudSince(std::int64_t since_ns, std::int64_t deadline_ns);

  // Waits until no loud sample has come for `quiet_ns` (or `deadline_ns` passes) and returns
  // the time of the last loud sample, 0 if there was none.
  std::int64_t WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns);

  // The largest buffer seen so far, in frames: the graph's quantum.
  std::uint32_t LargestBufferFrames();

 private:
  // Stops the loop and frees the stream and the loop.
  void Destroy();
  static void OnProcess(void* data);
  void Process();

  // Per loud buffer: its first and last loud sample.
  struct Loud {
    std::int64_t first_ns;
    std::int64_t last_ns;
  };

  const float threshold_;
  pw_thread_loop* loop_ = nullptr;
  pw_stream* stream_ = nullptr;
  pw_stream_events events_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Loud> loud_;
  std::uint32_t largest_buffer_ = 0;
};

}  // namespace bench
