// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "pulse_sink_recorder.h"

#include <time.h>

#include <stdexcept>

namespace bench {

namespace {

constexpr std::uint32_t kRate = 48000;
// At 48 kHz mono float, 128 frames are 512 bytes, or about 2.7 ms of sound per fragment.
constexpr std::uint32_t kFragmentFrames = 128;

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

// Blocks until the record stream is ready, or throws. A constructor that throws never gets its
// destructor run, so each failure path calls Destroy() itself first.
PulseSinkRecorder::PulseSinkRecorder(const std::string& server, const std::string& sink_name,
                                     float threshold)
    : SinkTimeline(threshold) {
  loop_ = pa_threaded_mainloop_new();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Marrowtide benchmark");
  pa_context_set_state_callback(
      context_, [](pa_context*, void* data) { OnState(data); }, this);
  // Held from before the loop's thread starts, so no state change can slip in between a check and
  // the wait after it; the wait releases the lock while it sleeps.
  pa_threaded_mainloop_lock(loop_);
  const bool started =
      pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
      pa_threaded_mainloop_start(loop_) >= 0;
  // A failed or terminated context is no longer "good", so a refused connection ends the wait
  // instead of hanging it.
  while (started && pa_context_get_state(context_) != PA_CONTEXT_READY &&
         PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    pa_threaded_mainloop_wait(loop_);
  }
  if (!started || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    // Destroy() stops the loop, which joins its thread; doing that with the lock held could
    // deadlock.
    pa_threaded_mainloop_unlock(loop_);
    Destroy();
    throw std::runtime_error("cannot connect to the PulseAudio server " + server);
  }
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 1};
  stream_ = pa_stream_new(context_, "sink-recorder", &format, nullptr);
  pa_stream_set_state_callback(
      stream_, [](pa_stream*, void* data) { OnState(data); }, this);
  pa_stream_set_read_callback(stream_, &PulseSinkRecorder::OnRead, this);
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.fragsize = kFragmentFrames * sizeof(float);
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  const std::string monitor = sink_name + ".monitor";
  bool ready = pa_stream_connect_record(stream_, monitor.c_str(), &buffer, flags) >= 0;
  while (ready && pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
    pa_threaded_mainloop_wait(loop_);
  }
  ready = ready && pa_stream_get_state(stream_) == PA_STREAM_READY;
  pa_threaded_mainloop_unlock(loop_);
  if (!ready) {
    Destroy();
    throw std::runtime_error("cannot record " + monitor + " on " + server);
  }
}

// Joins the loop's thread while the SinkTimeline base, which OnRead writes to, still exists.
PulseSinkRecorder::~PulseSinkRecorder() { Destroy(); }

void PulseSinkRecorder::Destroy() {
  // Stopping comes first: no callback runs after it, so the rest can be freed without the lock.
  // The null checks cover a constructor that failed before making the stream.
  if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

// Wakes the constructor's waits, which then read the state again.
void PulseSinkRecorder::OnState(void* data) {
  pa_threaded_mainloop_signal(static_cast<PulseSinkRecorder*>(data)->loop_, 0);
}

// On the loop's thread: each fragment, stamped with when it came.
void PulseSinkRecorder::OnRead(pa_stream* stream, size_t, void* data) {
  auto* self = static_cast<PulseSinkRecorder*>(data);
  for (;;) {
    const std::int64_t now = MonotonicNs();
    const void* samples = nullptr;
    size_t bytes = 0;
    // Zero bytes means the queue is empty, and there is nothing to drop. A hole has a null pointer
    // but a nonzero size, so it goes on.
    if (pa_stream_peek(stream, &samples, &bytes) < 0 || bytes == 0) return;
    // A hole: samples the capture lost on the way, not heard.
    if (samples == nullptr) {
      self->NoteMissed();
    } else {
      self->Keep(static_cast<const float*>(samples),
                 static_cast<std::uint32_t>(bytes / sizeof(float)), now);
    }
    // Needed for holes too, or the next peek would return the same fragment. It invalidates
    // `samples`, so Keep() has to come before it.
    pa_stream_drop(stream);
    self->Publish();
  }
}

}  // namespace bench
