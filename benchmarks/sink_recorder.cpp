// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "sink_recorder.h"

#include <stdexcept>

#include "mono_float_format.h"

namespace bench {

namespace {

// The buffers a call may take at most: more than the stream has.
constexpr int kMostBuffersPerCall = 64;

}  // namespace

SinkRecorder::SinkRecorder(const std::string& sink_name, float threshold)
    : SinkTimeline(threshold) {
  pw_init(nullptr, nullptr);
  events_.version = PW_VERSION_STREAM_EVENTS;
  events_.process = &SinkRecorder::OnProcess;
  loop_ = pw_thread_loop_new("sink-recorder", nullptr);
  // Real time, as the game's stream is, so that a loaded machine does not make it miss a period.
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_),
                            pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
  core_ = context_ != nullptr ? pw_context_connect(context_, nullptr, 0) : nullptr;
  pw_properties* properties =
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                        PW_KEY_MEDIA_ROLE, "Production", PW_KEY_APP_NAME, "Marrowtide benchmark",
                        PW_KEY_TARGET_OBJECT, sink_name.c_str(), PW_KEY_STREAM_CAPTURE_SINK, "true",
                        PW_KEY_NODE_PASSIVE, "true", PW_KEY_NODE_LATENCY, "8192/48000", nullptr);
  stream_ = core_ != nullptr ? pw_stream_new(core_, "sink-recorder", properties) : nullptr;
  if (stream_ == nullptr) {
    Destroy();
    throw std::runtime_error("cannot create the monitor stream");
  }
  pw_stream_add_listener(stream_, &listener_, &events_, this);
  std::uint8_t pod[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
  const spa_pod* params[] = {bench::MonoFloatFormat(&builder)};
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0 ||
      pw_thread_loop_start(loop_) != 0) {
    Destroy();
    throw std::runtime_error("cannot connect the monitor stream");
  }
}

SinkRecorder::~SinkRecorder() { Destroy(); }

void SinkRecorder::Destroy() {
  pw_thread_loop_stop(loop_);
  if (stream_ != nullptr) pw_stream_destroy(stream_);
  if (core_ != nullptr) pw_core_disconnect(core_);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

void SinkRecorder::OnProcess(void* data) { static_cast<SinkRecorder*>(data)->Process(); }

void SinkRecorder::Process() {
  pw_buffer* buffers[kMostBuffersPerCall];
  int taken = 0;
  while (taken < kMostBuffersPerCall) {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    if (buffer == nullptr) break;
    buffers[taken++] = buffer;
  }
  if (taken == 0) return;
  pw_time time{};
  pw_stream_get_time_n(stream_, &time, sizeof time);
  const auto frames_of = [](const pw_buffer* buffer) -> std::uint32_t {
    const spa_data& in = buffer->buffer->datas[0];
    return in.data == nullptr ? 0 : in.chunk->size / sizeof(float);
  };
  std::uint64_t taken_frames = 0;
  for (int i = 0; i < taken; ++i) taken_frames += frames_of(buffers[i]);
  // The graph's clock runs on by each cycle's frames; where it ran on by more than the frames
  // taken, cycles went by without this stream.
  const std::uint64_t first_ticks = time.ticks + frames_of(buffers[taken - 1]) - taken_frames;
  if (next_ticks_ != 0 && first_ticks > next_ticks_) NoteMissed();
  next_ticks_ = time.ticks + frames_of(buffers[taken - 1]);
  // The last buffer came in the cycle that began at time.now; the ones before it, that many
  // frames earlier.
  std::uint64_t frames_after = taken_frames;
  for (int i = 0; i < taken; ++i) {
    const std::uint32_t frames = frames_of(buffers[i]);
    frames_after -= frames;
    const std::int64_t start_ns =
        time.now - static_cast<std::int64_t>(frames_after) * 1'000'000'000LL / kStreamRate;
    Keep(static_cast<const float*>(buffers[i]->buffer->datas[0].data), frames, start_ns);
    pw_stream_queue_buffer(stream_, buffers[i]);
  }
  Publish();
}

}  // namespace bench
