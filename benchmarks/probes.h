// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Observation points for the in-process figures, outside the game: this program defines
// SDL_OpenAudioDevice and jpeg_start_decompress itself, so the game's calls (linked
// statically into it) come here first and go on to the libraries unchanged.
//  - Each audio device opened gets our callback in front of the game's: it times every
//    buffer handed to the device and notes the first one holding sound after ArmSoundProbe().
//  - Every full JPEG decode is counted (a header read is not a decode).

#pragma once

#include <cstdint>
#include <vector>

namespace probes {

// Nanoseconds on the steady clock, the clock every figure here is taken with.
std::int64_t NowNs();

// Forget any sound seen so far; the next buffer holding sound sets FirstSoundNs().
void ArmSoundProbe();
// When the callback that first filled a buffer with sound since ArmSoundProbe() returned,
// or 0 while none has.
std::int64_t FirstSoundNs();
// The return times of the most recent callbacks of the device opened last, oldest first.
std::vector<std::int64_t> RecentCallbackNs();
// The return time of the latest callback, or 0 before the first.
std::int64_t LastCallbackNs();

// Full JPEG decodes started so far in this process.
long JpegDecodes();

}  // namespace probes
