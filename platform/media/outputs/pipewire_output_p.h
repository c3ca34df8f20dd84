// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/outputs/output_result_p.h"
#include "platform/media/outputs/server_output_p.h"
#include "platform/media/outputs/thread_annotations_p.h"

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;

// A playback stream to the PipeWire server, in its own thread loop: signed 16-bit stereo at
// 48 kHz, asking for periods of 64 frames (or what PIPEWIRE_LATENCY says). The stream is inactive
// while its source is idle, so no callback runs and the server may suspend the sink; it is
// re-created on the next Start when the server went away.
//
// Threads: the owner's thread calls the members, taking the loop's lock; the loop's thread runs
// the connection's and the stream's events with that lock held; the stream's process callback
// runs on PipeWire's real-time data thread: it takes no lock, allocates nothing and reads only
// atomics and what is fixed before the stream starts; to go idle it queues a call to the loop's
// thread.
class PipeWireOutput final : public ServerOutput<pw_thread_loop> {
 public:
  // Connects and creates the stream, inactive, waiting up to a second for the server's answer.
  // Without a running daemon, or with the library but not its configuration or modules,
  // PipeWire counts as absent. Any thread, one output at a time.
  static OpenedOutput Connect(const StreamNames& names);
  PipeWireOutput(const PipeWireOutput&) = delete;
  PipeWireOutput& operator=(const PipeWireOutput&) = delete;
  ~PipeWireOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;

 private:
  struct Listeners;

  explicit PipeWireOutput(const StreamNames& names);
  // Active when `running`, else inactive.
  std::optional<OutputFailure> ConnectLocked(bool running) override REQUIRES(loop_);
  void DisconnectLocked() override REQUIRES(loop_);
  bool ConnectedLocked() const override REQUIRES(loop_);
  void RunLocked(std::size_t silent_frames) override REQUIRES(loop_);
  // Waits for the server to answer a round trip; false on a timeout.
  bool WaitForAnswerLocked() REQUIRES(loop_);

  // The data thread.
  static void OnProcess(void* data);
  // The loop's thread, which the process callback asks to stop the stream once idle.
  static int DeactivateIfIdle(struct spa_loop* loop, bool async, std::uint32_t seq,
                              const void* data, std::size_t size, void* user_data);

  StreamNames names_ GUARDED_BY(loop_);
  // Read by the data thread.
  std::atomic<pw_stream*> stream_{nullptr};
  // Made before the loop's thread starts, destroyed after it stopped.
  pw_context* context_ = nullptr;
  pw_core* core_ GUARDED_BY(loop_) = nullptr;
  // The loop's thread walks the hooks: they are added and removed with the loop locked.
  std::unique_ptr<Listeners> listeners_ PT_GUARDED_BY(loop_);
  bool active_ GUARDED_BY(loop_) = false;
  // The period the stream asked for as it connected; read by the owner once it has the output.
  int period_frames_ = 0;
  bool answered_ GUARDED_BY(loop_) = false;
  int sync_seq_ GUARDED_BY(loop_) = 0;
};
