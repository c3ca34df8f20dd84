// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

#include "platform/media/outputs/output_result_p.h"
#include "platform/media/outputs/sound_output_p.h"
#include "platform/media/outputs/thread_annotations_p.h"

class SoundSource;

// A stream to a sound server through the server's own client library, whose thread loop
// (`Loop`) runs the connection's and the stream's events with the loop's lock held. What the
// outputs to a server share: that lock, as the capability guarding their connection; the flag
// the loop's thread raises when the connection or the stream broke; the source; and Start,
// which makes a broken connection anew and otherwise lets the stream run. Each output says how
// it connects, disconnects and lets its stream run.
//
// Threads: the owner's thread calls the members, taking the loop's lock; the loop's thread runs
// the library's callbacks with it held; the stream's thread reads the source.
template <typename Loop>
class ServerOutput : public SoundOutput {
 public:
  void SetSource(SoundSource* source) final { source_ = source; }
  SoundResult Start(std::size_t silent_frames) final {
    const Locked lock(loop_);
    if (broken_ || !ConnectedLocked()) {
      DisconnectLocked();
      if (std::optional<OutputFailure> failure = ConnectLocked(true)) {
        DisconnectLocked();
        return SoundResult::Failure(failure->text);
      }
      return SoundResult::Success();
    }
    RunLocked(silent_frames);
    return SoundResult::Success();
  }

 protected:
  // The thread loop's lock, through the library's calls.
  class CAPABILITY("mutex") LoopMutex {
   public:
    using Call = void (*)(Loop*);
    LoopMutex(Call lock, Call unlock) : lock_(lock), unlock_(unlock) {}
    void Lock() ACQUIRE() { lock_(loop); }
    void Unlock() RELEASE() { unlock_(loop); }
    // In the loop's own callbacks, which it runs locked.
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

    Loop* loop = nullptr;

   private:
    Call lock_;
    Call unlock_;
  };
  using Locked = ScopedLock<LoopMutex>;

  ServerOutput(typename LoopMutex::Call lock, typename LoopMutex::Call unlock)
      : loop_(lock, unlock) {}

  // Connects to the server and creates the stream, running or not. Nothing, or why there is
  // no connection to be had (absent where no server answers).
  virtual std::optional<OutputFailure> ConnectLocked(bool running) REQUIRES(loop_) = 0;
  // Destroys the stream and the connection, as far as they were made.
  virtual void DisconnectLocked() REQUIRES(loop_) = 0;
  // Whether a connection was made and not yet destroyed.
  virtual bool ConnectedLocked() const REQUIRES(loop_) = 0;
  // Lets the stream of a connection that holds run, `silent_frames` as SoundOutput::Start says.
  virtual void RunLocked(std::size_t silent_frames) REQUIRES(loop_) = 0;

  LoopMutex loop_;
  // Read by the stream's thread.
  std::atomic<SoundSource*> source_{nullptr};
  // Set from the loop's thread when the connection or the stream failed.
  std::atomic<bool> broken_{false};
};
