// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Checks the committed files in assets/ byte by byte, independently of the
// generator that writes them, so a broken regeneration cannot slip in.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef MARROWTIDE_ASSETS_DIR
#error "MARROWTIDE_ASSETS_DIR must name the assets directory"
#endif

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened yields an empty vector, not an error, so every caller must assert
// the size before it indexes into the bytes.
Bytes readAsset(const std::string& name) {
  std::ifstream file(std::string(MARROWTIDE_ASSETS_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// No bounds check here or in the helpers below; the caller must know that the last byte read
// exists.
std::uint32_t le16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Both halves are already unsigned 32-bit, so the shift cannot run into a sign bit. Bytes 4E 86 01
// 00 give 0x864E and 0x0001, joined to 0x1864E, which is 99918.
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
std::uint32_t be16(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::string text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + at, b.begin() + at + n);
}

TEST(Assets, TargetBitmapHasTheStoredLayout) {
  const Bytes bmp = readAsset("target.bmp");
  // A row is 152 * 3 = 456 bytes, already a multiple of four and so unpadded; 219 rows make 99864,
  // and the 54 header bytes bring it to 99918. The check is fatal because the fixed offsets below
  // are read unchecked.
  ASSERT_EQ(bmp.size(), 99918u) << "target.bmp missing or wrong size";

  struct Field {
    const char* name;
    std::size_t offset;
    int width;
    std::uint32_t expected;
  };
  const Field fields[] = {
      {"file size", 2, 4, 99918},          {"pixel data offset", 10, 4, 54},
      {"info header size", 14, 4, 40},     {"width", 18, 4, 152},
      {"height (bottom-up)", 22, 4, 219},  {"planes", 26, 2, 1},
      {"bits per pixel", 28, 2, 24},       {"compression", 30, 4, 0},
      {"image size", 34, 4, 99864},        {"x pixels per metre", 38, 4, 2834},
      {"y pixels per metre", 42, 4, 2834}, {"colours used", 46, 4, 0},
  };
  EXPECT_EQ(text(bmp, 0, 2), "BM");
  for (const Field& f : fields) {
    const std::uint32_t actual = f.width == 2 ? le16(bmp, f.offset) : le32(bmp, f.offset);
    EXPECT_EQ(actual, f.expected) << f.name << " at offset " << f.offset;
  }
  // First stored pixel is the bottom-left one: it must be transparent ground.
  EXPECT_EQ(bmp[54], 255);
  EXPECT_EQ(bmp[55], 255);
  EXPECT_EQ(bmp[56], 255);
}

TEST(Assets, BackgroundIsBaselineJfifWithEmptyExif) {
  const Bytes jpg = readAsset("background.jpg");
  ASSERT_GE(jpg.size(), 16u * 1024) << "background.jpg missing or too small";
  EXPECT_LE(jpg.size(), 20u * 1024);

  ASSERT_EQ(be16(jpg, 0), 0xFFD8u) << "no SOI";
  ASSERT_EQ(be16(jpg, 2), 0xFFE0u) << "first segment is not APP0";
  // The explicit length keeps the closing NUL in the expected string; built from the literal alone
  // it would stop before it.
  EXPECT_EQ(text(jpg, 6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(jpg[11], 1) << "JFIF major version";
  EXPECT_EQ(jpg[12], 1) << "JFIF minor version";

  // The APP0 length sits at offset 4 and counts its own two bytes but not the marker, so a length
  // of 16 puts the next marker at 20.
  const std::size_t app1 = 4 + be16(jpg, 4);
  ASSERT_LT(app1 + 10, jpg.size()) << "APP0 length runs past the file";
  ASSERT_EQ(be16(jpg, app1), 0xFFE1u) << "APP1 does not follow APP0";
  // Eight is the length field's own two bytes plus the six of the identifier, which leaves no room
  // for any Exif data.
  EXPECT_EQ(be16(jpg, app1 + 2), 8u) << "Exif segment is not empty";
  EXPECT_EQ(text(jpg, app1 + 4, 6), std::string("Exif\0\0", 6));

  // Walk the segments up to the scan and look at the frame header.
  bool sawBaselineFrame = false;
  // Ten bytes must remain because the frame header check reads as far as at + 9. The walk has to
  // stop at the scan marker, since the compressed data after it is not a chain of segments.
  for (std::size_t at = app1; at + 10 <= jpg.size();) {
    ASSERT_EQ(jpg[at], 0xFF) << "segment chain broken at offset " << at;
    const unsigned marker = jpg[at + 1];
    if (marker == 0xDA) break;
    EXPECT_NE(marker, 0xC2u) << "progressive frame found";
    if (marker == 0xC0) {
      sawBaselineFrame = true;
      EXPECT_EQ(jpg[at + 4], 8) << "sample precision";
      EXPECT_EQ(be16(jpg, at + 5), 288u) << "height";
      EXPECT_EQ(be16(jpg, at + 7), 352u) << "width";
      EXPECT_EQ(jpg[at + 9], 3) << "component count";
    }
    at += 2 + be16(jpg, at + 2);
  }
  EXPECT_TRUE(sawBaselineFrame) << "no SOF0 before the scan";
}

TEST(Assets, GunshotIsMono16BitPcmWithInstantAttack) {
  const Bytes wav = readAsset("gunshot.wav");
  ASSERT_GE(wav.size(), 44u) << "gunshot.wav missing or truncated";
  ASSERT_EQ(text(wav, 0, 4), "RIFF");
  ASSERT_EQ(text(wav, 8, 4), "WAVE");

  bool sawFormat = false;
  std::size_t dataAt = 0, dataSize = 0;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const std::string id = text(wav, at, 4);
    const std::size_t size = le32(wav, at + 4);
    // Fatal, so the fields of a chunk are read only once its whole body is known to lie inside the
    // file.
    ASSERT_LE(at + 8 + size, wav.size()) << "chunk '" << id << "' overruns the file";
    if (id == "fmt ") {
      ASSERT_EQ(size, 16u) << "fmt chunk is not plain PCM";
      sawFormat = true;
      EXPECT_EQ(le16(wav, at + 8), 1u) << "format tag (PCM)";
      EXPECT_EQ(le16(wav, at + 10), 1u) << "channels";
      EXPECT_EQ(le32(wav, at + 12), 44100u) << "sample rate";
      EXPECT_EQ(le16(wav, at + 22), 16u) << "bits per sample";
    } else if (id == "data") {
      dataAt = at + 8;
      dataSize = size;
    }
    // RIFF pads an odd-sized chunk with one byte that its size leaves out: a size of 5 moves on by
    // 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  ASSERT_TRUE(sawFormat) << "no fmt chunk";
  // The size stays 0 when no data chunk was met, so this catches that case too and keeps both
  // sample reads below in range.
  ASSERT_GE(dataSize, 2u) << "no samples in data chunk";
  // The cast restores the sign: 0xFC18 becomes -1000, not 64536. The attack may swing either way,
  // hence the absolute value.
  const auto first = std::int16_t(le16(wav, dataAt));
  EXPECT_GT(std::abs(int(first)), 1000) << "first sample is too quiet";
  const auto last = std::int16_t(le16(wav, dataAt + dataSize - 2));
  EXPECT_EQ(last, 0) << "shot does not end in silence";
}

}  // namespace
