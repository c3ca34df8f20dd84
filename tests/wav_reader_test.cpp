// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The WAV reader on bytes: each sample format to known values, the walk over the chunks, where
// each channel is meant to sound, and what it refuses and why.

#include "platform/media/shot/wav_reader_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/shot/sound_conversion_p.h"
#include "support/wav_file.h"

namespace {

using Outcome = WavReading::Outcome;

// A sound of `tag` with `bits` a sample whose data is `data`, one channel.
Wav Raw(std::uint16_t tag, std::uint16_t bits, Bytes data) {
  Wav wav;
  wav.format_tag = tag;
  wav.bits = bits;
  // Makes Wav::Samples return `data` as it is, so `frames` plays no part and the data may be of
  // any length, even part of a frame.
  wav.raw = true;
  wav.data = std::move(data);
  return wav;
}

// The same, in the extensible format with `tag` as its subformat and `channel_mask`.
Wav Extensible(std::uint16_t tag, std::uint16_t bits, std::uint16_t valid_bits, Bytes data,
               std::uint32_t channel_mask = 0) {
  // The outer tag says only that the format is extensible; the real one, `tag`, goes into the
  // extension's subformat.
  Wav wav = Raw(0xFFFE, bits, std::move(data));
  wav.extended = true;
  wav.extension = ExtensibleFormat(tag, valid_bits, channel_mask);
  return wav;
}

Bytes LeFloat(float value) {
  Bytes out;
  std::uint32_t bits = 0;
  // Copies the bit pattern rather than converting the number, so a NaN or an out-of-range value
  // reaches the file intact.
  std::memcpy(&bits, &value, 4);
  PutLe(out, bits, 4);
  return out;
}

Bytes LeDouble(double value) {
  Bytes out;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  // PutLe takes 32 bits at most, so the double goes out in two halves, the low one first to keep
  // the whole little-endian.
  PutLe(out, static_cast<std::uint32_t>(bits), 4);
  PutLe(out, static_cast<std::uint32_t>(bits >> 32), 4);
  return out;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

WavReading Read(const Wav& wav) {
  const Bytes bytes = wav.Build();
  return ReadWav(bytes);
}

TEST(WavReader, DecodesEachFormatToKnownValues) {
  // One step of a 16-bit sample at a full scale of 1. Other widths scale by their own range: the
  // 8-bit 192 is (192 - 128) / 128 = 0.5, and the 24-bit bytes 00 00 40 are 0x400000 / 0x800000 =
  // 0.5. With 20 valid bits of 24, the low four bits, 0x0F in the first byte, must vanish, or the
  // result would lie just above 0.5.
  constexpr float k16 = 1 / 32768.0f;
  const struct {
    const char* name;
    Wav wav;
    std::vector<float> samples;
  } cases[] = {
      {"unsigned 8-bit, 128 is silence",
       Raw(1, 8, {0, 128, 255, 192}),
       {-1, 0, 127 / 128.0f, 0.5f}},
      {"signed 16-bit",
       Raw(1, 16, {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF}),
       {-1, 32767 * k16, k16, -k16}},
      {"signed 24-bit, sign extended",
       Raw(1, 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x40}),
       {-1, -1 / 8388608.0f, 0.5f}},
      {"signed 32-bit",
       Raw(1, 32, {0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0, 0x40}),
       {-1, -0.5f, 0.5f}},
      {"32-bit float, clipped to full scale",
       Raw(3, 32, Joined({LeFloat(0.25f), LeFloat(1.5f), LeFloat(-3.0f), LeFloat(NAN)})),
       {0.25f, 1, -1, 0}},
      {"64-bit float, clipped to full scale",
       Raw(3, 64, Joined({LeDouble(-0.125), LeDouble(2.0), LeDouble(-1e300)})),
       {-0.125f, 1, -1}},
      {"A-law",
       Raw(6, 8, {0xD5, 0x55, 0xAA, 0x2A}),
       {8 * k16, -8 * k16, 32256 * k16, -32256 * k16}},
      {"mu-law", Raw(7, 8, {0xFF, 0x7F, 0x80, 0x00}), {0, 0, 32124 * k16, -32124 * k16}},
      {"extensible PCM", Extensible(1, 16, 16, {0x00, 0x40}), {0.5f}},
      {"extensible PCM, 20 valid bits of 24: the padding bits are dropped",
       Extensible(1, 24, 20, {0x0F, 0x00, 0x40}),
       {0.5f}},
      {"extensible PCM, valid bits left at 0", Extensible(1, 16, 0, {0x00, 0xC0}), {-0.5f}},
      {"extensible float", Extensible(3, 32, 32, LeFloat(-0.75f)), {-0.75f}},
      {"extensible A-law", Extensible(6, 8, 8, {0xD5}), {8 * k16}},
      {"extensible mu-law", Extensible(7, 8, 8, {0x80}), {32124 * k16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WavReading reading = Read(c.wav);
    // A failed assertion ends the whole test, so the cases after it don't run; the trace names the
    // one that failed.
    ASSERT_EQ(reading.outcome, Outcome::kDecoded) << reading.reason;
    EXPECT_EQ(reading.sound.channels, 1);
    EXPECT_EQ(reading.sound.rate, 22050);
    // Exact comparison works because the integer formats divide by powers of two and the float
    // inputs are exact in binary, so no expected value is rounded.
    EXPECT_EQ(reading.sound.samples, c.samples);
  }
}

TEST(WavReader, LeavesAdpcmToTheCompressedReader) {
  Wav ms = Raw(2, 4, Bytes(256, 0));
  // A block has to be given here: the size derived from one channel of 4 bits would be 0.
  ms.block_align = 256;
  Wav ima = Raw(0x11, 4, Bytes(256, 0));
  ima.block_align = 256;
  // The outer tag is 0xFFFE, so this one is recognised as compressed only if the reader looks at
  // the subformat.
  Wav extensible_ima = Extensible(0x11, 4, 4, Bytes(256, 0));
  extensible_ima.block_align = 256;
  for (const Wav& wav : {ms, ima, extensible_ima}) {
    SCOPED_TRACE(wav.format_tag);
    EXPECT_EQ(Read(wav).outcome, Outcome::kCompressed);
  }
}

TEST(WavReader, WalksPastOtherChunksAndTheirPadBytes) {
  const Bytes samples = {0x10, 0x00, 0x20, 0x00};
  const std::vector<float> expected = {16 / 32768.0f, 32 / 32768.0f};
  Wav list_first = Raw(1, 16, samples);
  list_first.before_fmt = Chunk("LIST", {'I', 'N', 'F', 'O'});
  Wav odd_between = Raw(1, 16, samples);
  // Both bodies are odd, so the chunks take 12 and 10 bytes. A reader that forgot a pad byte would
  // look for the next tag one byte early and miss "data".
  odd_between.before_data = Joined({Chunk("fact", {1, 2, 3}), Chunk("junk", {9})});
  Wav riff_size_zero = Raw(1, 16, samples);
  // Zero is written as it stands, since only a negative `riff_size` means derive it. The samples
  // must still be found, so the walk can't stop at the declared RIFF size.
  riff_size_zero.riff_size = 0;
  Wav riff_too_large = Raw(1, 16, samples);
  riff_too_large.riff_size = 0x7FFFFFFF;
  Wav data_too_large = Raw(1, 16, samples);
  // The field is 64 bits wide, so this stays a positive 4294967295 and is written as four FF
  // bytes. The reader has to stop at the end of the bytes, with two samples.
  data_too_large.data_size = 0xFFFFFFFF;
  // Five bytes of 2-byte frames: the two whole frames count and the odd byte is dropped.
  Wav half_a_frame_more = Raw(1, 16, Joined({samples, {0x30}}));
  for (const Wav* wav : {&list_first, &odd_between, &riff_size_zero, &riff_too_large,
                         &data_too_large, &half_a_frame_more}) {
    SCOPED_TRACE(wav - &list_first);
    const WavReading reading = Read(*wav);
    ASSERT_EQ(reading.outcome, Outcome::kDecoded) << reading.reason;
    EXPECT_EQ(reading.sound.samples, expected);
  }
}

TEST(WavReader, NoFramesIsAnEmptySound) {
  const WavReading reading = Read(Raw(1, 16, {}));
  ASSERT_EQ(reading.outcome, Outcome::kDecoded) << reading.reason;
  // A data chunk that is there but empty decodes to no frames, unlike a file without one, which
  // the next test expects to be refused.
  EXPECT_EQ(reading.sound.Frames(), 0u);
  EXPECT_EQ(reading.sound.channels, 1);
}

TEST(WavReader, RefusesWhatIsNotASoundSayingWhy) {
  Wav no_channels = PcmAt(22050, 10);
  no_channels.channels = 0;
  Wav stereo_block_of_mono = PcmAt(22050, 10);
  // A mono 16-bit frame is 2 bytes, so 4 contradicts the other fields.
  stereo_block_of_mono.block_align = 4;
  Wav extensible_valid_beyond = Extensible(1, 16, 17, {0, 0});
  Wav extensible_unknown_guid = Extensible(1, 16, 16, {0, 0});
  // Turns the GUID's last byte from 0x71 to 0x70. Its first two bytes still say PCM, so the reader
  // must compare the whole GUID to refuse it.
  extensible_unknown_guid.extension.back() ^= 1;
  Wav extensible_cut = Extensible(1, 16, 16, {0, 0});
  // Of the 22 bytes, 8 stay: the valid bits, the mask and the first two of the GUID. Build derives
  // the chunk size from what is left, 16 + 2 + 8 = 26, so the file is consistent and only the
  // extension is too short.
  extensible_cut.extension.resize(8);
  Wav data_before_fmt = PcmAt(22050, 0);
  // `before_fmt` takes any chunk, so a data chunk can be put in front of the format; the Wav's own
  // data chunk still follows, empty.
  data_before_fmt.before_fmt = Chunk("data", {0, 0});
  Bytes no_data = PcmAt(22050, 10).Build();
  // The RIFF header is 12 bytes and the format chunk 8 + 16, so the cut falls just where the data
  // chunk would begin.
  no_data.resize(36);
  const struct {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
      {"no chunks", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no format chunk"},
      {"no data chunk", no_data, "no sample data"},
      {"data before fmt", data_before_fmt.Build(), "sample data comes before its format"},
      {"zero channels", no_channels.Build(), "no channels"},
      {"rate 0", PcmAt(0, 10).Build(), "sample rate, 0 Hz"},
      {"rate above 768 kHz", PcmAt(768001, 10).Build(), "sample rate, 768001 Hz"},
      {"7-bit PCM", Raw(1, 7, {0}).Build(), "7-bit PCM"},
      {"16-bit float", Raw(3, 16, {0, 0}).Build(), "16-bit floating-point"},
      {"16-bit A-law", Raw(6, 16, {0, 0}).Build(), "16-bit A-law"},
      {"block size not a frame's", stereo_block_of_mono.Build(), "block size, 4 bytes"},
      {"unknown tag", Raw(0x7A7A, 16, {0, 0}).Build(), "tag 31354"},
      {"valid bits beyond the sample", extensible_valid_beyond.Build(), "more valid bits"},
      {"unknown subformat", extensible_unknown_guid.Build(), "subformat"},
      {"extensible chunk cut short", extensible_cut.Build(), "cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WavReading reading = ReadWav(c.bytes);
    EXPECT_EQ(reading.outcome, Outcome::kRefused);
    // Only a part of the reason is compared, so its other words may change. Numbers are expected
    // in decimal: 0x7A7A appears as 31354.
    EXPECT_NE(reading.reason.find(c.says), std::string::npos) << reading.reason;
  }
}

// Each channel of a layout sounding alone, read and mixed to the stereo a sound server plays:
// it comes out where its speaker stands. Front sides whole, the centre and the surrounds at
// -3 dB, the low-frequency channel left out, each side over the sum of its weights.
TEST(WavReader, ChannelsSoundWhereTheFileSaysTheirSpeakersAre) {
  using Stereo = std::pair<int, int>;
  // The figures are 16384 times the weight over the side's sum. In quad a side sums to 1 + 0.7071,
  // so a front channel gives 16384 / 1.7071 = 9598 and a surround 0.7071 times that, 6786. In 5.0
  // the centre adds to both sides, the sum is 2.4142 and a front channel drops to 6786. The
  // channels take the mask's set bits from the lowest up.
  const struct {
    const char* name;
    std::uint32_t mask;  // 0: a plain PCM file, which names no speakers
    std::vector<Stereo>
        heard;  // channel by channel, the 16-bit left and right of a half-scale sample
  } cases[] = {
      {"quad", 0x33, {{9598, 0}, {0, 9598}, {6786, 0}, {0, 6786}}},
      {"5.0", 0x37, {{6786, 0}, {0, 6786}, {4799, 4799}, {4799, 0}, {0, 4799}}},
      {"2.1", 0x0B, {{16384, 0}, {0, 16384}, {0, 0}}},
      {"7.1",
       0x63F,
       {{5249, 0}, {0, 5249}, {3712, 3712}, {0, 0}, {3712, 0}, {0, 3712}, {3712, 0}, {0, 3712}}},
      // Without a mask, the usual layout for the count.
      {"four channels named by none are quad", 0, {{9598, 0}, {0, 9598}, {6786, 0}, {0, 6786}}},
      {"five channels named by none are 5.0",
       0,
       {{6786, 0}, {0, 6786}, {4799, 4799}, {4799, 0}, {0, 4799}}},
      // A channel the mask has no bit for is heard in the middle; bits beyond the channels are
      // left over.
      {"three channels, two speakers", 0x3, {{9598, 0}, {0, 9598}, {6786, 6786}}},
      {"two channels, quad's four speakers", 0x33, {{16384, 0}, {0, 16384}}},
      // Two channels that are not the stream's two sides are mixed, not copied.
      {"two channels, centre and low frequency", 0x0C, {{16384, 16384}, {0, 0}}},
  };
  for (const auto& c : cases) {
    for (std::size_t sounding = 0; sounding < c.heard.size(); ++sounding) {
      SCOPED_TRACE(testing::Message() << c.name << ", channel " << sounding);
      const auto channels = static_cast<std::uint16_t>(c.heard.size());
      Bytes frames;
      for (int frame = 0; frame < 2; ++frame) {
        for (std::size_t channel = 0; channel < c.heard.size(); ++channel) {
          // 0x4000 is 16384, half of full scale. With the other channels at 0, the output shows
          // the weight of this one alone.
          PutLe(frames, channel == sounding ? 0x4000 : 0, 2);
        }
      }
      // A mask of 0 is tested with a plain PCM file, not with an extensible one that names no
      // speakers.
      Wav wav = c.mask != 0 ? Extensible(1, 16, 16, frames, c.mask) : Raw(1, 16, frames);
      // May be set this late because the block size is derived only when Build runs, and so
      // follows the channel count.
      wav.channels = channels;
      // The same rate as the conversion asks for, so the two frames that go in can be matched one
      // to one with two that come out.
      wav.rate = 48000;
      const WavReading reading = Read(wav);
      ASSERT_EQ(reading.outcome, Outcome::kDecoded) << reading.reason;
      const PcmSound heard = ConvertSound(reading.sound, {48000, 2}, "layout.wav");
      ASSERT_EQ(heard.Frames(), 2u);
      for (std::size_t frame = 0; frame < 2; ++frame) {
        // Left and right alternate in the output, and the tolerance of 1 allows for rounding to 16
        // bits.
        EXPECT_NEAR(heard.samples[2 * frame], c.heard[sounding].first, 1)
            << "left, frame " << frame;
        EXPECT_NEAR(heard.samples[2 * frame + 1], c.heard[sounding].second, 1)
            << "right, frame " << frame;
      }
    }
  }
}

TEST(WavReader, TakesRatesUpTo768kHz) {
  // The highest rate accepted; 768001 is among the refusals above.
  const WavReading reading = Read(PcmAt(768000, 10));
  ASSERT_EQ(reading.outcome, Outcome::kDecoded) << reading.reason;
  EXPECT_EQ(reading.sound.rate, 768000);
}

}  // namespace
