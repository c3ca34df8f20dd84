// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/shot/wav_reader_p.h"

// The most channels a sound or a stream may have to be converted.
inline constexpr int kMostChannels = 8;

// `sound` converted to `format`, on the thread that opens the sound. Mono goes to every
// channel, any sound to mono as the average of its channels, and up to 8 channels are mixed to
// stereo by the speakers they are meant for: those the file's channel mask names, else the
// usual layout for their number (stereo, 3.0, quad, 5.0, 5.1, 6.1, 7.1). Channels in the usual
// layout for the stream's number are copied. Another rate is resampled (see Resampler); the same
// rate and channels give back 16-bit samples unchanged. Throws EMCIDeviceError naming `path`
// when the sound's rate or channels cannot be converted.
PcmSound ConvertSound(const DecodedSound& sound, const SoundFormat& format,
                      const std::string& path);
