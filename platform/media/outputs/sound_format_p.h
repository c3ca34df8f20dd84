// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The shape of the frames a sound stream takes: signed 16-bit samples in the machine's byte
// order, `channels` of them interleaved per frame, `rate` frames a second.
struct SoundFormat {
  int rate = 0;
  int channels = 0;
};

// A sound held in memory in the format of the stream that plays it.
struct PcmSound {
  SoundFormat format;
  std::vector<std::int16_t> samples;

  std::size_t Frames() const { return format.channels > 0 ? samples.size() / format.channels : 0; }
};
