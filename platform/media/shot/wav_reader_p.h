// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The samples of a sound: `channels` interleaved per frame, each a float where full scale is
// [-1, 1) and a 16-bit sample s is exactly s / 32768, so that 16-bit sound goes back unchanged.
struct DecodedSound {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // whole frames only
  // Where the channels are meant to sound, as an extensible WAV file's channel mask names the
  // speakers: one bit a channel, from the lowest, in the order the channels are stored. 0 when
  // the file names none: the usual layout for the number of channels.
  std::uint32_t channel_mask = 0;

  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
};

// What ReadWav made of a file's bytes.
struct WavReading {
  enum class Outcome {
    kDecoded,     // `sound` holds it
    kCompressed,  // a well-formed WAV file in a compressed format (ADPCM) this reader leaves to
                  // SDL's
    kRefused,     // not a sound that can be played; `reason` says why
  };
  Outcome outcome = Outcome::kRefused;
  std::string reason;
  DecodedSound sound;
};

// Decodes a RIFF/WAVE file held in `bytes`: PCM (unsigned 8-bit, signed 16, 24 and 32-bit),
// IEEE float (32 and 64-bit, clipped to full scale), A-law and mu-law, plain or in the
// extensible format, whose channel mask it keeps. A chunk or file that claims more bytes than there
// are is cut to what is there, and only whole frames are kept; a sound of no frames is a sound. The
// result takes at most four bytes a byte of `bytes`. Pure: no I/O, callable on any thread.
WavReading ReadWav(std::span<const std::uint8_t> bytes);
