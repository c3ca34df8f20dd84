// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/wav_reader_p.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Turns the bytes of a WAV file into interleaved float samples, or into a reason for refusing
// them. ReadWav runs the stages in a fixed order: FindChunks bounds the chunks, ParseFormat reads
// and checks the header fields, SampleSizeFits ties the tag to a sample layout, and Sample decodes
// one value at a time. Sample and Le check no bounds themselves, so they rely on the earlier
// stages having passed. The stages share one reason string, which must be empty at the start
// because an empty string also means success.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kMsAdpcm = 2;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;
constexpr std::uint16_t kImaAdpcm = 0x11;
constexpr std::uint16_t kExtensible = 0xFFFE;
// Also keeps the rate well inside an int, which ReadWav casts it to.
constexpr std::uint32_t kHighestRate = 768000;

// The 14 bytes that follow the format tag in an extensible format's subformat GUID.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Reads `size` bytes, at most 4, as a little-endian number, highest byte first: 44 AC (hex) gives
// 0xAC44, or 44100. The caller makes sure they lie inside `bytes`.
std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<unsigned>(i)];
  return value;
}

// The format chunk, with an extensible format resolved to its subformat.
struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;        // bits a sample takes in the data
  std::uint16_t valid_bits = 0;  // of which carry the sound
  std::uint32_t channel_mask = 0;
};

// Views into the caller's bytes, not copies, so they are valid only as long as those bytes are.
struct Chunks {
  std::span<const std::uint8_t> fmt;
  std::span<const std::uint8_t> data;
};

// Finds the first "fmt " and the "data" chunk after it, or says why there are none.
std::optional<Chunks> FindChunks(std::span<const std::uint8_t> bytes, std::string& reason) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    reason = "it is not a WAV file";
    return std::nullopt;
  }
  // Writers that stream leave the RIFF size at 0; one too large is cut to the file.
  const std::uint32_t riff_size = Le(bytes, 4, 4);
  // The RIFF size leaves out the 8 bytes before the form type. Adding them in 64 bits keeps a size
  // near 4 GiB from wrapping to a small one.
  const std::size_t end =
      riff_size == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 8ull + riff_size);
  Chunks chunks;
  std::size_t at = 12;
  while (at + 8 <= end) {
    const std::uint8_t* id = bytes.data() + at;
    const std::size_t size = Le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    // `body` is at most `end`, which is at most the buffer size, so the subtraction cannot wrap.
    const std::size_t held = std::min(size, bytes.size() - body);
    if (std::memcmp(id, "fmt ", 4) == 0 && chunks.fmt.empty()) {
      chunks.fmt = bytes.subspan(body, held);
      // An empty span stands for "not seen yet", so an empty format chunk has to be refused here.
      if (chunks.fmt.empty()) {
        reason = "its format chunk is empty";
        return std::nullopt;
      }
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (chunks.fmt.empty()) {
        reason = "its sample data comes before its format";
        return std::nullopt;
      }
      // May be empty: a data chunk of no bytes still succeeds and gives no frames.
      chunks.data = bytes.subspan(body, held);
      return chunks;
    }
    // Steps by the size claimed, not the bytes held, so an overlong chunk ends the loop. A size of
    // 5 moves on by 6.
    at = body + size + (size & 1);  // a chunk of odd size is followed by a pad byte
  }
  reason = chunks.fmt.empty() ? "it has no format chunk" : "it has no sample data";
  return std::nullopt;
}

std::optional<Format> ParseFormat(std::span<const std::uint8_t> fmt, std::string& reason) {
  if (fmt.size() < 16) {
    reason = "its format chunk is cut short";
    return std::nullopt;
  }
  Format format;
  format.tag = static_cast<std::uint16_t>(Le(fmt, 0, 2));
  format.channels = static_cast<std::uint16_t>(Le(fmt, 2, 2));
  format.rate = Le(fmt, 4, 4);
  format.block_align = static_cast<std::uint16_t>(Le(fmt, 12, 2));
  format.bits = static_cast<std::uint16_t>(Le(fmt, 14, 2));
  format.valid_bits = format.bits;
  if (format.tag == kExtensible) {
    // 16 basic bytes, a 2-byte extension size and 22 bytes of extension make 40. Both the real
    // length and the claimed one must suffice.
    if (fmt.size() < 40 || Le(fmt, 16, 2) < 22) {
      reason = "its extensible format chunk is cut short";
      return std::nullopt;
    }
    const std::uint16_t valid = static_cast<std::uint16_t>(Le(fmt, 18, 2));
    format.channel_mask = Le(fmt, 20, 4);
    // The subformat GUID fills bytes 24 to 39; its first two hold the real tag, read below once
    // the rest matches.
    if (std::memcmp(fmt.data() + 26, kGuidTail, sizeof kGuidTail) != 0) {
      reason = "its extensible format names a subformat that is not read";
      return std::nullopt;
    }
    format.tag = static_cast<std::uint16_t>(Le(fmt, 24, 2));
    // 0 is what writers put when every bit counts.
    if (valid != 0) format.valid_bits = valid;
    if (format.tag == kExtensible) {
      reason = "its extensible format names itself as its subformat";
      return std::nullopt;
    }
  }
  if (format.channels == 0) {
    reason = "it has no channels";
  } else if (format.rate == 0 || format.rate > kHighestRate) {
    reason = "its sample rate, " + std::to_string(format.rate) + " Hz, is not one that is played";
  } else if (format.valid_bits > format.bits) {
    reason = "it claims more valid bits a sample than a sample holds";
  }
  if (!reason.empty()) return std::nullopt;
  return format;
}

// Whether `format`'s tag and sample size belong together; if not, says why.
bool SampleSizeFits(const Format& format, std::string& reason) {
  const std::uint16_t bits = format.bits;
  bool fits = false;
  const char* what = "";
  switch (format.tag) {
    case kPcm:
      fits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
      what = "PCM";
      break;
    case kFloat:
      fits = bits == 32 || bits == 64;
      what = "floating-point";
      break;
    case kALaw:
    case kMuLaw:
      fits = bits == 8;
      what = format.tag == kALaw ? "A-law" : "mu-law";
      break;
    default:
      reason = "its format (tag " + std::to_string(format.tag) + ") is not one that is read";
      return false;
  }
  // Frames must be packed: 2 channels of 16 bits need a block size of 4. This also makes the block
  // size nonzero, which ReadWav divides by.
  if (!fits) {
    reason = "its samples are " + std::to_string(bits) + "-bit " + what + ", which is not read";
  } else if (format.block_align != format.channels * (bits / 8)) {
    reason = "its block size, " + std::to_string(format.block_align) +
             " bytes, is not that of its frames";
  }
  return reason.empty();
}

// G.711 expansions, to the 16-bit range.
int ALawToLinear(std::uint8_t code) {
  // Undoes the inversion of every other bit. Code 0xAA becomes 0xFF: magnitude 248, segment 7, so
  // (248 + 256) << 6 = 32256, positive.
  code ^= 0x55;
  int magnitude = (code & 0x0F) << 4 | 8;
  const int segment = (code & 0x70) >> 4;
  if (segment > 0) magnitude = (magnitude + 0x100) << (segment - 1);
  return (code & 0x80) != 0 ? magnitude : -magnitude;
}

int MuLawToLinear(std::uint8_t code) {
  code = static_cast<std::uint8_t>(~code);
  // The bias 0x84 goes in before the shift and comes off after it. Code 0x80 inverts to 0x7F,
  // giving (120 + 132) << 7 = 32256, less 132 = 32124.
  const int magnitude = (((code & 0x0F) << 3) + 0x84) << ((code & 0x70) >> 4);
  return (code & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84;
}

float Clipped(double value) {
  // Negated so that NaN, which fails every ordered comparison, enters this branch too.
  if (!(value > -1.0)) return value < 0 ? -1.0f : 0.0f;  // NaN is silence
  return value < 1.0 ? static_cast<float>(value) : 1.0f;
}

// One sample of `format` at `at`, to full scale.
float Sample(const Format& format, std::span<const std::uint8_t> data, std::size_t at) {
  switch (format.tag) {
    case kALaw:
      return static_cast<float>(ALawToLinear(data[at])) / 32768.0f;
    case kMuLaw:
      return static_cast<float>(MuLawToLinear(data[at])) / 32768.0f;
    case kFloat:
      if (format.bits == 32) return Clipped(std::bit_cast<float>(Le(data, at, 4)));
      return Clipped(
          std::bit_cast<double>(std::uint64_t{Le(data, at + 4, 4)} << 32 | Le(data, at, 4)));
    default:
      break;
  }
  // Unsigned with its middle at 128: 0 gives -1, 128 gives 0.
  if (format.bits == 8) return static_cast<float>(data[at] - 128) / 128.0f;
  // Signed, left-aligned in 32 bits; the bits below the valid ones are padding.
  const int bits = format.bits;
  const std::uint32_t raw = Le(data, at, bits / 8) << (32 - bits);
  // With 20 valid bits in 24, the mask is 0xFFF: 8 bits from the shift and the 4 lowest stored
  // ones.
  const std::uint32_t padding =
      format.valid_bits >= 32 ? 0u : (std::uint32_t{1} << (32 - format.valid_bits)) - 1;
  const auto value = static_cast<std::int32_t>(raw & ~padding);
  // The division is exact in double, so only the cast to float can round.
  return static_cast<float>(static_cast<double>(value) / 2147483648.0);
}

}  // namespace

WavReading ReadWav(std::span<const std::uint8_t> bytes) {
  WavReading reading;
  const std::optional<Chunks> chunks = FindChunks(bytes, reading.reason);
  if (!chunks) return reading;
  const std::optional<Format> format = ParseFormat(chunks->fmt, reading.reason);
  if (!format) return reading;
  // Comes before SampleSizeFits, which would refuse these tags as unknown.
  if (format->tag == kMsAdpcm || format->tag == kImaAdpcm) {
    reading.outcome = WavReading::Outcome::kCompressed;
    return reading;
  }
  if (!SampleSizeFits(*format, reading.reason)) return reading;

  const std::size_t sample_bytes = format->bits / 8u;
  // Drops a trailing partial frame: 10 bytes in blocks of 4 give 2 frames.
  const std::size_t frames = chunks->data.size() / format->block_align;
  DecodedSound& sound = reading.sound;
  sound.channels = format->channels;
  sound.rate = static_cast<int>(format->rate);
  sound.channel_mask = format->channel_mask;
  sound.samples.resize(frames * format->channels);
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    // A plain running offset works because SampleSizeFits ruled out gaps between frames.
    sound.samples[i] = Sample(*format, chunks->data, i * sample_bytes);
  }
  reading.outcome = WavReading::Outcome::kDecoded;
  return reading;
}
