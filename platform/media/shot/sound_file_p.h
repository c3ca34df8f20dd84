// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/media/shot/wav_reader_p.h"

// The longest sound accepted as a shot, in seconds, and the largest file.
inline constexpr int kLongestShotSeconds = 60;
inline constexpr long long kLargestShotFileBytes = 16ll << 20;

// Reads and decodes the WAV file at `path` (see ReadWav), without ever blocking on it: only a
// regular file of at most kLargestShotFileBytes is read, and only a sound of at most
// kLongestShotSeconds is kept. Throws EMCIDeviceError naming the file and saying why it cannot
// be a shot. Runs on the thread that opens the sound, the UI thread.
DecodedSound ReadShotFile(const std::string& path);
