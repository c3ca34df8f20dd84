// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>

#include "platform/media/outputs/output_result_p.h"
#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/outputs/stream_names_internal.h"

class SoundSource;

// A playback stream to a sound server or an audio device, in a format of its own choosing.
// It pulls frames from its source on a thread of its own (the stream's thread) while it runs,
// and may stop running while the source is idle; what runs there takes no lock the owner's
// thread takes, allocates nothing and calls no Qt. The members are called from one thread, the
// owner's (the UI thread); destroying the output stops the stream at once, without draining,
// and no Fill call runs after the destructor returns.
//
// What each output can do:
//   PipeWireOutput  inactive while idle; a stream lost with its server is made anew by Start
//   PulseOutput     corked while idle; a stream lost with its server is made anew by Start
//   SdlOutput       runs from the start, silent while idle; a stopped device is opened anew
//                   by Start, which then waits for the device as opening it does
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
  // Makes the stream run, so the source is heard. Where the stream was lost, the output makes
  // it anew first (see above), failing while the server or device cannot be had again. The
  // source has given `silent_frames` frames of silence since it last gave sound: a stream that
  // queued no more than that holds only silence and may drop it, for the sound to come first.
  // Returns at once, never waiting on a server (but for the SDL device opened anew): success
  // when running, else why not.
  virtual SoundResult Start(std::size_t silent_frames) = 0;
};
