// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/outputs/sound_format_p.h"

// A WAV file's sound as the reader decoded it, still in the file's own sample format.
struct DecodedSound {
  std::uint16_t sample_format = 0;  // an SDL audio format code
  int channels = 0;
  int rate = 0;
  std::vector<std::uint8_t> bytes;  // whole frames only
};

// The longest sound accepted as a shot, in seconds, and the largest file.
inline constexpr int kLongestShotSeconds = 60;
inline constexpr long long kLargestShotFileBytes = 16ll << 20;

// Reads and decodes the WAV file at `path`, without ever blocking on it: only a regular file
// of at most kLargestShotFileBytes is read, and only a sound of at most kLongestShotSeconds is
// kept. Throws EMCIDeviceError naming the file and saying why it cannot be a shot. Both
// functions here run on the thread that opens the sound, the UI thread.
DecodedSound ReadShotFile(const std::string& path);

// `sound` converted to `format`. Throws EMCIDeviceError naming `path` when the converter
// cannot take the sound's rate or channels.
PcmSound ConvertSound(const DecodedSound& sound, const SoundFormat& format,
                      const std::string& path);
