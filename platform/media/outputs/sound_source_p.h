// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>

// What a sound stream pulls its frames from, on the stream's own thread: it must take no lock
// another thread may hold, allocate nothing and call no Qt.
class SoundSource {
 public:
  virtual ~SoundSource() = default;

  // The stream's thread, one call at a time. Writes `frames` frames into `out`: sound where there
  // is some, silence elsewhere. Returns false once the stream may go idle (nothing plays and
  // nothing has for a while).
  virtual bool Fill(std::int16_t* out, std::size_t frames) = 0;
  // True while the stream may go idle; false from a play request on. Any thread.
  virtual bool Idle() const = 0;
};
