// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Appends `value` as `bytes` little-endian bytes.
void PutLe(Bytes& out, std::uint32_t value, int bytes);

// A RIFF chunk: `tag`, the body's size, the body and, after a body of odd size, a pad byte.
Bytes Chunk(const char* tag, const Bytes& body);

// The extension of a WAVE_FORMAT_EXTENSIBLE "fmt " chunk (for Wav::extension; the Wav's tag is
// then 0xFFFE): `valid_bits`, the speakers' `channel_mask` (0: none named) and the GUID of
// format `subformat`.
Bytes ExtensibleFormat(std::uint16_t subformat, std::uint16_t valid_bits,
                       std::uint32_t channel_mask = 0);

// The fields of a RIFF/WAVE file with one "fmt " and one "data" chunk, each of which a test
// may spoil. The declared sizes follow the real ones unless set.
struct Wav {
  std::uint16_t format_tag = 1;  // PCM
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  std::uint32_t frames = 2205;  // 0.1 s
  std::int64_t riff_size = -1;
  std::int64_t data_size = -1;
  // Bytes per block; by default a frame's.
  std::int64_t block_align = -1;
  // When set, the "fmt " chunk goes on with its extension (size, then these bytes).
  bool extended = false;
  Bytes extension;
  // When set, the sample data; else `frames` frames of a pattern that never sounds silent.
  bool raw = false;
  Bytes data;
  // Whole chunks (see Chunk) that go before the "fmt " chunk and between it and "data".
  Bytes before_fmt;
  Bytes before_data;

  std::uint16_t BlockAlign() const;
  Bytes Samples() const;
  Bytes Build() const;
};

// A 16-bit mono PCM sound of `frames` frames at `rate`.
Wav PcmAt(std::uint32_t rate, std::uint32_t frames);

void WriteFile(const std::string& path, const Bytes& bytes);
