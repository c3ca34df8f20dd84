// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Observation points for the in-process figures, outside the game: this program defines
// jpeg_start_decompress itself, so the game's calls (linked statically into it) come here
// first and go on to libjpeg unchanged: every full JPEG decode is counted (a header read is
// not a decode).

#pragma once

#include <cstdint>

namespace probes {

// Nanoseconds on the steady clock, the clock every figure here is taken with.
std::int64_t NowNs();

// Full JPEG decodes started so far in this process.
long JpegDecodes();

}  // namespace probes
