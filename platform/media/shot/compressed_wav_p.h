// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <span>

#include "platform/media/shot/wav_reader_p.h"

// Decodes a WAV file in one of the compressed formats ReadWav leaves alone (MS and IMA ADPCM)
// with SDL's WAV loader: kDecoded with the sound, or kRefused with SDL's reason. Called on the
// thread that opens the sound; the only use of SDL in reading a shot, which loads SDL2 on the
// first such file.
WavReading ReadCompressedWav(std::span<const std::uint8_t> bytes);
