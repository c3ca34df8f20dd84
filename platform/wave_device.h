// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <memory>
#include <string>

// Plays one WAV sound on an audio device of its own, with low latency, so a hit sounds at once.
// Construct, use and destroy it on one thread that runs a Qt event loop (the UI thread); the sound
// itself is fed from SDL's audio thread. Errors come as EMCIDeviceError (platform/exceptions.h).
class WaveDevice {
 public:
  // Result of a Play that could not start the sound; ErrorText() says why.
  static constexpr int kDeviceNotPlaying = 1;

  // Loads the WAV file at `path` and opens an audio device in the file's own format (SDL converts
  // for the hardware). The device runs silent until Play. Throws EMCIDeviceError with SDL's error
  // text ("Unknown error code" if SDL has none); then nothing stays open. `on_finished` is called
  // on the constructing thread, through its event loop, each time playing reaches the end.
  WaveDevice(const std::string& path, std::function<void()> on_finished);
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;
  // Stops the sound and closes the device; no on_finished call arrives after this returns.
  ~WaveDevice();

  // Length of the sound in milliseconds.
  unsigned LengthMs() const;
  // Current play position in milliseconds; equals LengthMs() once the end is reached.
  unsigned PositionMs() const;
  // Moves the play position to `ms`, clamped to the length, before returning. A playing sound
  // goes on from there.
  void Seek(unsigned ms);
  // Starts playing from the current position and returns at once. While already playing it
  // changes nothing. Returns 0, or kDeviceNotPlaying when the device has stopped (for example it
  // was removed); never throws. Does not rewind: at the end it finishes again straight away.
  int Play();
  // True from a good Play until the end is reached.
  bool Playing() const;
  // Why the last Play failed; empty after a good one.
  const std::string& ErrorText() const;
  // Frames per device buffer as granted by SDL.
  int DevicePeriodFrames() const;
  // Frames per second of the sound and the device.
  int SampleRate() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
