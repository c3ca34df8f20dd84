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

struct pa_context;
struct pa_server_info;
struct pa_sink_info;
struct pa_stream;
struct pa_threaded_mainloop;

// A playback stream to a PulseAudio server, in its own thread: signed 16-bit stereo at the
// default sink's rate with a target buffer of four 256-frame periods. The stream is corked while
// its source is idle, so the server may suspend the sink; it is re-created on the next Start
// when the server went away.
class PulseOutput : public SoundOutput {
 public:
  // Connects and creates the stream, corked, waiting up to a second for the server's answer.
  // Returns null and says why in `failure` when that cannot be done.
  static std::unique_ptr<PulseOutput> Connect(const StreamNames& names, ServerFailure* failure);
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;
  ~PulseOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;
  void SetSource(SoundSource* source) override;
  std::string Start(std::size_t silent_frames) override;

 private:
  explicit PulseOutput(const StreamNames& names);
  // Starts connecting, with the loop locked; the stream follows once the server is ready.
  // False (and why in `failure`) when the connection cannot even be tried.
  bool ConnectLocked(bool corked, ServerFailure* failure);
  void CreateStreamLocked();
  void DisconnectLocked();
  // Waits, with the loop locked, until the stream is ready or failed, or a second has passed.
  void WaitForStreamLocked();

  static void OnContextState(pa_context* context, void* data);
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* data);
  static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int last, void* data);
  static void OnStreamState(pa_stream* stream, void* data);
  static void OnWrite(pa_stream* stream, std::size_t bytes, void* data);

  StreamNames names_;
  SoundSource* source_ = nullptr;
  pa_threaded_mainloop* loop_ = nullptr;
  // With the loop locked.
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::uint32_t rate_ = 0;
  bool corked_ = true;
  bool timed_out_ = false;
  // Set from the loop's thread when the connection or the stream failed.
  std::atomic<bool> broken_{false};
};
