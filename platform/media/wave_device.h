// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <memory>
#include <string>

// Plays one WAV sound on a stream of its own to the sound server or audio device, with low
// latency, so a hit sounds at once. Construct, use and destroy it on one thread that runs a Qt
// event loop (the UI thread); the sound itself is fed from the stream's thread, which waits on
// nothing the UI thread holds and tells it of each end through a wake-up its event loop
// watches. Errors come as EMCIDeviceError (platform/ground/exceptions.h).
class WaveDevice {
 public:
  // Result of a Play that could not start the sound; ErrorText() says why.
  static constexpr int kDeviceNotPlaying = 1;

  // Reads the WAV file at `path` (see ReadShotFile), opens a stream (see ConnectSoundOutput)
  // and converts the sound to the stream's format. The stream stays silent until Play. Throws
  // EMCIDeviceError with a text naming the file or saying what was tried; then nothing stays
  // open. `on_finished` is called on the constructing thread, through its event loop, each
  // time playing reaches the end.
  WaveDevice(const std::string& path, std::function<void()> on_finished);
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;
  // Stops the sound at once and closes the stream; no on_finished call arrives after this
  // returns.
  ~WaveDevice();

  // Length of the sound in milliseconds.
  unsigned LengthMs() const;
  // Current play position in milliseconds; equals LengthMs() once the end is reached.
  unsigned PositionMs() const;
  // Moves the play position to `ms`, clamped to the length, before returning. A playing sound
  // goes on from there.
  void Seek(unsigned ms);
  // Starts playing from the current position and returns at once, without waiting on the
  // server. While already playing it changes nothing. Where the server went away, the stream is
  // made anew first. Returns 0, or kDeviceNotPlaying when no stream could be had (for example
  // the device was removed); never throws. Does not rewind: at the end it finishes again
  // straight away.
  int Play();
  // True from a Play until the end is reached.
  bool Playing() const;
  // While ready, the stream runs, silent between sounds, so that a Play is heard within the
  // stream's next period; otherwise it goes idle a while after a sound ends. Returns at once;
  // where no stream can be had, the next Play says so.
  void KeepReady(bool ready);
  // Why the last Play failed; empty after a good one.
  const std::string& ErrorText() const;
  // Frames per period of the stream.
  int DevicePeriodFrames() const;
  // Frames per second of the stream, which the sound was converted to.
  int SampleRate() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
