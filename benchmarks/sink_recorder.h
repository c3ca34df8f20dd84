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
// Where the graph's clock ran on by more than the frames taken, cycles went by without this
// stream, and those are noted as missed.
//
// Threads: the capture runs on PipeWire's real-time data thread (sink_timeline.h says what it
// may do there), so that a loaded machine does not make it miss a period through the bench's
// own thread.

#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <string>

#include "sink_timeline.h"

namespace bench {

class SinkRecorder : public SinkTimeline {
 public:
  // Connects to the monitor of `sink_name`; throws std::runtime_error when the stream cannot
  // be created. Loud means a sample of at least `threshold` (full scale 1.0).
  SinkRecorder(const std::string& sink_name, float threshold);
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

 private:
  // Stops the loop and frees the stream and the loop.
  void Destroy();
  static void OnProcess(void* data);
  // On the data thread: takes every buffer that is there.
  void Process();

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  pw_stream_events events_{};
  spa_hook listener_{};
  // The graph's clock after the last buffer taken; 0 before the first. Data thread only.
  std::uint64_t next_ticks_ = 0;
};

}  // namespace bench
