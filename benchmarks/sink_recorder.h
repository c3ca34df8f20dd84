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
//
// Threads: the capture runs on PipeWire's real-time data thread, which takes no lock and
// allocates nothing, so that a loaded machine does not make it miss a period through the
// bench's own thread; it publishes through atomics and wakes the reader through an eventfd.
// Every other member is called from one thread, the bench's.

#pragma once

#include <pipewire/pipewire.h>

#include <array>
#include <atomic>
#include <cstdint>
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
  // Whether the capture missed graph cycles among the frames after `first` up to
  // `first + count`: then what it holds there is not what the sink played.
  bool MissedCyclesWithin(std::uint64_t first, std::size_t count) const;

  // Waits until no loud sample has come for `quiet_ns` (or `deadline_ns` passes) and returns
  // the time of the last loud sample, 0 if there was none.
  std::int64_t WaitForQuiet(std::int64_t quiet_ns, std::int64_t deadline_ns);

  // The largest buffer seen since the start or the last reset, in frames: the graph's quantum.
  std::uint32_t LargestBufferFrames() const;
  void ResetLargestBuffer();

 private:
  // Stops the loop and frees the stream and the loop.
  void Destroy();
  static void OnProcess(void* data);
  // On the data thread: takes every buffer that is there.
  void Process();
  // On the data thread: keeps one buffer's samples, and notes its loud ones.
  void Keep(const float* samples, std::uint32_t frames, std::int64_t start_ns);
  // Waits until the data thread has published something new, or until `deadline_ns`.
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
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  pw_stream_events events_{};
  spa_hook listener_{};

  // Written by the data thread only; each count is stored (release) after what it counts.
  std::vector<float> kept_ = std::vector<float>(kKeptFrames);
  std::atomic<std::uint64_t> frames_{0};
  std::vector<Loud> loud_ = std::vector<Loud>(kKeptLoud);
  std::atomic<std::uint64_t> loud_count_{0};
  // The frame at which recording went on after cycles it missed.
  std::array<std::uint64_t, kKeptMissed> missed_at_{};
  std::atomic<std::uint64_t> missed_count_{0};
  std::atomic<std::uint32_t> largest_buffer_{0};
  // The graph's clock after the last buffer taken; 0 before the first.
  std::uint64_t next_ticks_ = 0;
};

}  // namespace bench
