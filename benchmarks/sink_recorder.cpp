// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "sink_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "mono_float_format.h"

namespace bench {

namespace {

std::chrono::steady_clock::time_point AtNs(std::int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

SinkRecorder::SinkRecorder(const std::string& sink_name, float threshold) : threshold_(threshold) {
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

std::optional<SinkRecorder::LoudSample> SinkRecorder::FirstLoudSampleSince(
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

std::vector<float> SinkRecorder::Samples(std::uint64_t first, std::size_t count,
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

std::int64_t SinkRecorder::WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns) {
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

std::uint32_t SinkRecorder::LargestBufferFrames() {
  std::lock_guard lock(mutex_);
  return largest_buffer_;
}

void SinkRecorder::ResetLargestBuffer() {
  std::lock_guard lock(mutex_);
  largest_buffer_ = 0;
}

void SinkRecorder::OnProcess(void* data) { static_cast<SinkRecorder*>(data)->Process(); }

// On PipeWire's data thread: notes where the loud samples of this cycle lie.
void SinkRecorder::Process() {
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
  if (buffer == nullptr) return;
  pw_time time{};
  pw_stream_get_time_n(stream_, &time, sizeof time);
  const spa_data& in = buffer->buffer->datas[0];
  const auto* samples = static_cast<const float*>(in.data);
  const std::uint32_t frames = samples == nullptr ? 0 : in.chunk->size / sizeof(float);
  int first = -1, last = -1;
  for (std::uint32_t i = 0; i < frames; ++i) {
    if (std::fabs(samples[i]) >= threshold_) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  std::lock_guard lock(mutex_);
  for (std::uint32_t i = 0; i < frames; ++i) kept_[(frames_ + i) % kKeptFrames] = samples[i];
  pw_stream_queue_buffer(stream_, buffer);
  const std::uint64_t first_frame = frames_;
  frames_ += frames;
  largest_buffer_ = std::max(largest_buffer_, frames);
  if (wanted_frames_ != 0 && frames_ >= wanted_frames_) changed_.notify_all();
  if (first < 0) return;
  const auto at = [&](int frame) {
    return time.now + static_cast<std::int64_t>(frame) * 1'000'000'000LL / kStreamRate;
  };
  loud_.push_back({at(first), at(last), first_frame + static_cast<std::uint64_t>(first)});
  changed_.notify_all();
}

}  // namespace bench
