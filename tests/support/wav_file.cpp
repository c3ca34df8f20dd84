// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/wav_file.h"

#include <fstream>

namespace {

// Copies exactly four characters and no terminator, so `tag` must hold at least four; the format
// chunk's tag therefore needs its trailing space.
void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  // Bytes of `value` above the count are dropped silently, and `bytes` must not exceed 4, as a
  // wider shift of a 32-bit value is undefined. 0x1234 in 2 bytes gives 34 12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes Chunk(const char* tag, const Bytes& body) {
  Bytes out;
  PutTag(out, tag);
  PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  // The size written above leaves the pad byte out: a body of 3 bytes declares 3 but makes a chunk
  // of 12.
  if (body.size() % 2 != 0) out.push_back(0);
  return out;
}

Bytes ExtensibleFormat(std::uint16_t subformat, std::uint16_t valid_bits,
                       std::uint32_t channel_mask) {
  Bytes out;
  PutLe(out, valid_bits, 2);
  PutLe(out, channel_mask, 4);
  PutLe(out, subformat, 2);
  // The last 14 bytes of the GUID, whose first two are the subformat; the whole extension comes to
  // 2 + 4 + 16 = 22 bytes.
  for (const int byte :
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    out.push_back(static_cast<std::uint8_t>(byte));
  }
  return out;
}

std::uint16_t Wav::BlockAlign() const {
  // Only a negative value asks for the derived size, so 0 can be forced. The division rounds down:
  // one channel of 4 bits gives 0.
  return block_align >= 0 ? static_cast<std::uint16_t>(block_align)
                          : static_cast<std::uint16_t>(channels * bits / 8);
}

Bytes Wav::Samples() const {
  if (raw) return data;
  Bytes samples;
  const std::uint32_t frame_bytes = channels * bits / 8u;
  for (std::uint32_t i = 0; i < frames * frame_bytes; ++i) {
    // The bytes run from 1 to 200 and start over, so none is 0.
    samples.push_back(static_cast<std::uint8_t>(1 + i % 200));
  }
  return samples;
}

Bytes Wav::Build() const {
  const Bytes samples = Samples();
  // The extension's own size field takes the 2 bytes: with 22 bytes of extension the chunk
  // declares 40.
  const std::uint32_t fmt_size =
      16 + (extended ? 2 + static_cast<std::uint32_t>(extension.size()) : 0);
  Bytes out;
  PutTag(out, "RIFF");
  // The 20 is "WAVE" (4) and the headers of the two chunks (8 each); the RIFF tag and this size
  // field don't count. The default sound gives 20 + 16 + 4410 = 4446.
  PutLe(out,
        riff_size >= 0 ? static_cast<std::uint32_t>(riff_size)
                       : static_cast<std::uint32_t>(20 + fmt_size + samples.size() +
                                                    before_fmt.size() + before_data.size()),
        4);
  PutTag(out, "WAVE");
  out.insert(out.end(), before_fmt.begin(), before_fmt.end());
  PutTag(out, "fmt ");
  PutLe(out, fmt_size, 4);
  PutLe(out, format_tag, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  // The byte rate is taken from BlockAlign(), so a forced `block_align` changes this field too.
  PutLe(out, static_cast<std::uint32_t>(std::uint64_t{rate} * BlockAlign()), 4);
  PutLe(out, BlockAlign(), 2);
  PutLe(out, bits, 2);
  if (extended) {
    PutLe(out, static_cast<std::uint32_t>(extension.size()), 2);
    out.insert(out.end(), extension.begin(), extension.end());
  }
  out.insert(out.end(), before_data.begin(), before_data.end());
  PutTag(out, "data");
  PutLe(out,
        data_size >= 0 ? static_cast<std::uint32_t>(data_size)
                       : static_cast<std::uint32_t>(samples.size()),
        4);
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

Wav PcmAt(std::uint32_t rate, std::uint32_t frames) {
  Wav wav;
  wav.rate = rate;
  wav.frames = frames;
  return wav;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
