// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>

#include "platform/media/sound_format.h"

class SoundSource;

// How a stream names itself to the sound server and the desktop's mixers.
struct StreamNames {
  std::string application;
  std::string icon;
};

// A playback stream to a sound server or an audio device, in a format of its own choosing.
// It pulls frames from its source on its own thread while it runs, and may stop running while
// the source is idle. Used from one thread; destroying it stops the stream at once, without
// draining, and no Fill call runs after the destructor returns.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // The frames the stream takes.
  virtual SoundFormat Format() const = 0;
  // Frames per period, as asked for or as granted.
  virtual int PeriodFrames() const = 0;
  // Sets the names shown for the stream from now on.
  virtual void SetNames(const StreamNames& names) = 0;
  // Sets the source to pull from, once, before the first Start; it outlives the stream.
  virtual void SetSource(SoundSource* source) = 0;
  // Makes the stream run, so the source is heard; re-creates the stream first if the server
  // or device went away and can be had again. The source has given `silent_frames` frames of
  // silence since it last gave sound: a stream that queued no more than that holds only silence
  // and may drop it, for the sound to come first. Returns at once, never waiting on the
  // server: "" when running, else why not.
  virtual std::string Start(std::size_t silent_frames) = 0;
};
