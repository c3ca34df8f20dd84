// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "sink_recorder.h"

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

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The buffers a call may take at most: more than the stream has.
constexpr int kMostBuffersPerCall = 64;

}  // namespace

SinkRecorder::SinkRecorder(const std::string& sink_name, float threshold) : threshold_(threshold) {
  pw_init(nullptr, nullptr);
  news_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (news_fd_ < 0) throw std::runtime_error("cannot make the recorder's eventfd");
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
  if (news_fd_ >= 0) close(news_fd_);
}

void SinkRecorder::WaitForNews(std::int64_t deadline_ns) const {
  const std::int64_t left_ms = (deadline_ns - NowNs() + 999'999) / 1'000'000;
  if (left_ms <= 0) return;
  pollfd news{news_fd_, POLLIN, 0};
  if (poll(&news, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 1000))) > 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read_bytes = read(news_fd_, &count, sizeof count);
  }
}

std::optional<SinkRecorder::LoudSample> SinkRecorder::FirstLoudSampleSince(
    std::int64_t since_ns, std::int64_t deadline_ns) {
  for (;;) {
    const std::uint64_t count = loud_count_.load(std::memory_order_acquire);
    // In the order heard, so the first that ends at or after `since_ns` is found by halving,
    // over the newer half of the ring, which the data thread is not overwriting.
    const std::uint64_t oldest = count > kKeptLoud / 2 ? count - kKeptLoud / 2 : 0;
    std::uint64_t low = oldest, high = count;
    while (low < high) {
      const std::uint64_t middle = low + (high - low) / 2;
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
    if (NowNs() >= deadline_ns) return std::nullopt;
    WaitForNews(deadline_ns);
  }
}

std::vector<float> SinkRecorder::Samples(std::uint64_t first, std::size_t count,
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

bool SinkRecorder::MissedCyclesWithin(std::uint64_t first, std::size_t count) const {
  const std::uint64_t missed = missed_count_.load(std::memory_order_acquire);
  const std::uint64_t oldest = missed > kKeptMissed / 2 ? missed - kKeptMissed / 2 : 0;
  for (std::uint64_t i = oldest; i < missed; ++i) {
    const std::uint64_t at = missed_at_[i % kKeptMissed];
    if (at > first && at <= first + count) return true;
  }
  return false;
}

std::int64_t SinkRecorder::WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns) {
  for (;;) {
    const std::uint64_t count = loud_count_.load(std::memory_order_acquire);
    const std::int64_t last = count == 0 ? 0 : loud_[(count - 1) % kKeptLoud].last_ns;
    const std::int64_t now = NowNs();
    if (now - last >= quiet_ns || now >= deadline_ns) return last;
    WaitForNews(std::min(last + quiet_ns, deadline_ns));
  }
}

std::uint32_t SinkRecorder::LargestBufferFrames() const {
  return largest_buffer_.load(std::memory_order_acquire);
}

void SinkRecorder::ResetLargestBuffer() { largest_buffer_.store(0, std::memory_order_release); }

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
  if (next_ticks_ != 0 && first_ticks > next_ticks_) {
    const std::uint64_t missed = missed_count_.load(std::memory_order_relaxed);
    missed_at_[missed % kKeptMissed] = frames_.load(std::memory_order_relaxed);
    missed_count_.store(missed + 1, std::memory_order_release);
  }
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
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(news_fd_, &one, sizeof one);
}

void SinkRecorder::Keep(const float* samples, std::uint32_t frames, std::int64_t start_ns) {
  const std::uint64_t first_frame = frames_.load(std::memory_order_relaxed);
  int first = -1, last = -1;
  for (std::uint32_t i = 0; i < frames; ++i) {
    kept_[(first_frame + i) % kKeptFrames] = samples[i];
    if (std::fabs(samples[i]) >= threshold_) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  frames_.store(first_frame + frames, std::memory_order_release);
  if (frames > largest_buffer_.load(std::memory_order_relaxed)) {
    largest_buffer_.store(frames, std::memory_order_release);
  }
  if (first < 0) return;
  const auto at = [&](int frame) {
    return start_ns + static_cast<std::int64_t>(frame) * 1'000'000'000LL / kStreamRate;
  };
  const std::uint64_t count = loud_count_.load(std::memory_order_relaxed);
  loud_[count % kKeptLoud] = {at(first), at(last), first_frame + static_cast<std::uint64_t>(first)};
  loud_count_.store(count + 1, std::memory_order_release);
}

}  // namespace bench
