// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/server_connect.h"
#include "platform/media/sound_output.h"

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;

// A playback stream to the PipeWire server, in its own thread loop: signed 16-bit stereo at
// 48 kHz in periods of 256 frames. The stream is inactive while its source is idle, so no
// callback runs and the server may suspend the sink; it is re-created on the next Start when
// the server went away.
class PipeWireOutput : public SoundOutput {
 public:
  // Connects and creates the stream, inactive, waiting up to a second for the server's answer.
  // Returns null and says why in `failure` when that cannot be done.
  static std::unique_ptr<PipeWireOutput> Connect(const StreamNames& names, ServerFailure* failure);
  PipeWireOutput(const PipeWireOutput&) = delete;
  PipeWireOutput& operator=(const PipeWireOutput&) = delete;
  ~PipeWireOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;
  void SetSource(SoundSource* source) override;
  std::string Start(std::size_t silent_frames) override;

 private:
  struct Listeners;

  explicit PipeWireOutput(const StreamNames& names);
  // Connects to the server and creates the stream, with the loop locked. False (and why in
  // `failure`) when there is no connection to be had.
  bool ConnectLocked(bool active, ServerFailure* failure);
  // Destroys the stream and the connection, with the loop locked.
  void DisconnectLocked();
  // Waits, with the loop locked, for the server to answer a round trip; false on a timeout.
  bool WaitForAnswerLocked();

  static void OnProcess(void* data);
  static int DeactivateIfIdle(struct spa_loop* loop, bool async, std::uint32_t seq,
                              const void* data, std::size_t size, void* user_data);

  StreamNames names_;
  std::atomic<SoundSource*> source_{nullptr};
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  std::atomic<pw_stream*> stream_{nullptr};
  std::unique_ptr<Listeners> listeners_;
  // Set from the loop's thread when the connection or the stream failed.
  std::atomic<bool> broken_{false};
  // With the loop locked.
  bool active_ = false;
  bool answered_ = false;
  int sync_seq_ = 0;
};
