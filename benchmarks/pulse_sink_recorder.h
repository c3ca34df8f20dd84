// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Listens to a sink's monitor on a PulseAudio server, and says when loud samples reached the
// sink, on the monotonic clock (the same questions as sink_recorder.h asks of PipeWire).
//
// The capture is passive: it sets no ADJUST_LATENCY nor EARLY_REQUESTS, so the server asks the
// monitor (and so the sink) for no latency on its behalf, and the sink keeps the one its players
// ask for. The monitor gets samples as the sink mixes them, and the server hands them on at
// once, in fragments of at most 128 frames: a fragment is stamped with the monotonic time it
// came (its first sample; the others at 48 kHz after it, as sink_recorder.h stamps a cycle).
// That is when the sink had mixed it, late by the server's and this loop's wake-ups (neither
// real-time), and early by the sink's own latency before it would play it. The server's own
// timing (pa_stream_get_latency at the read) is not used: it placed samples of a shot up to
// 1.5 ms before the click that started it while another stream held the sink at a longer
// latency.

#pragma once

#include <pulse/pulseaudio.h>

#include <string>

#include "sink_timeline.h"

namespace bench {

class PulseSinkRecorder : public SinkTimeline {
 public:
  // Connects to `server` (a PULSE_SERVER string) and records the monitor of `sink_name`; throws
  // std::runtime_error when that fails.
  PulseSinkRecorder(const std::string& server, const std::string& sink_name, float threshold);
  ~PulseSinkRecorder();
  PulseSinkRecorder(const PulseSinkRecorder&) = delete;
  PulseSinkRecorder& operator=(const PulseSinkRecorder&) = delete;

 private:
  // Stops the loop and frees the stream, the context and the loop.
  void Destroy();
  static void OnRead(pa_stream* stream, size_t bytes, void* data);
  static void OnState(void* data);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace bench
