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

struct pa_context;
struct pa_server_info;
struct pa_sink_info;
struct pa_stream;
struct pa_threaded_mainloop;

// A playback stream to a PulseAudio server, in its own thread: signed 16-bit stereo at the
// default sink's rate with a target buffer of four 256-frame periods. The stream is corked while
// its source is idle, so the server may suspend the sink; it is re-created on the next Start
// when the server went away.
//
// Threads: the owner's thread calls the members, taking the main loop's lock for the server
// calls; the main loop's thread runs every callback, the write callback among them, with that
// lock held, as PulseAudio's threaded main loop does. The owner holds the lock only for calls
// that do not wait on the server, and the write callback takes no other lock, allocates
// nothing of its own and calls no Qt.
class PulseOutput final : public ServerOutput<pa_threaded_mainloop> {
 public:
  // Connects and creates the stream, corked, waiting up to a second for the server's answer.
  // Without libpulse installed, PulseAudio counts as absent. Any thread, one output at a time.
  static OpenedOutput Connect(const StreamNames& names);
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;
  ~PulseOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;

 private:
  explicit PulseOutput(const StreamNames& names);
  // Starts connecting; the stream follows once the server is ready, uncorked when `running`.
  // Nothing, or why the connection cannot even be tried.
  std::optional<OutputFailure> ConnectLocked(bool running) override REQUIRES(loop_);
  void DisconnectLocked() override REQUIRES(loop_);
  bool ConnectedLocked() const override REQUIRES(loop_);
  void RunLocked(std::size_t silent_frames) override REQUIRES(loop_);
  void CreateStreamLocked() REQUIRES(loop_);
  // Waits until the stream is ready or failed, or a second has passed.
  void WaitForStreamLocked() REQUIRES(loop_);

  // The main loop's thread, with the loop locked.
  static void OnContextState(pa_context* context, void* data);
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* data);
  static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int last, void* data);
  static void OnStreamState(pa_stream* stream, void* data);
  static void OnWrite(pa_stream* stream, std::size_t bytes, void* data);

  StreamNames names_ GUARDED_BY(loop_);
  pa_context* context_ GUARDED_BY(loop_) = nullptr;
  pa_stream* stream_ GUARDED_BY(loop_) = nullptr;
  // Set by the loop's thread before Connect returns; every stream made anew keeps it.
  std::atomic<std::uint32_t> rate_{0};
  bool corked_ GUARDED_BY(loop_) = true;
  // Whether the last frames written to the server were all silence.
  bool wrote_silence_ GUARDED_BY(loop_) = true;
  bool timed_out_ GUARDED_BY(loop_) = false;
};
