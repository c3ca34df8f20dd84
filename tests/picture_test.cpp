// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ground/exceptions.h"
#include "platform/pictures/jpeg_image.h"
// Internal: the picture kinds are checked against the drawing the platform itself does.
#include "platform/pictures/picture_drawing_internal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits of `value` low byte first, the byte order of every number in a bitmap
// file; higher bits are dropped. The bytes must already exist, since nothing here grows the vector
// or checks `at`.
void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = value & 0xFF;
  bytes[at + 1] = (value >> 8) & 0xFF;
}

// Low half first, so 0x01020304 is stored as 04 03 02 01. Negative numbers arrive already
// converted to unsigned and are written as two's complement.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

// The layout of a bitmap file written by MakeBitmap.
struct Layout {
  int width;
  int height;
  int bits;
  bool top_down = false;
  // Counts from byte 14 of the file. MakeBitmap fills the same fields whatever the size, so the
  // extra bytes of a longer header stay zero.
  std::uint32_t header_size = 40;
  std::vector<QRgb> palette = {};  // written for 8-bit files
};

// A colour per pixel that differs between neighbouring rows and columns and between the
// channels, so a flipped, shifted or channel-swapped read shows.
QRgb PatternColour(int x, int y) {
  // `&` binds more loosely than `*`, so the last channel is ((x ^ y) * 5) & 0xFF. Pixel (0, 0) is
  // (1, 2, 0) and pixel (2, 1) is (15, 5, 15).
  return qRgb((x * 7 + 1) & 0xFF, (y * 3 + 2) & 0xFF, (x ^ y) * 5 & 0xFF);
}

// Bytes of an uncompressed bitmap file. `value(x, y)`, y counted from the top, gives the
// colour of a pixel, or its palette index for 8-bit files. The unused fourth byte of 32-bit
// pixels is filled with junk, which a reader must ignore.
Bytes MakeBitmap(const Layout& layout, const std::function<std::uint32_t(int x, int y)>& value) {
  // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
  // = 3 groups, so 12 bytes for 9 bytes of colour.
  const std::size_t stride = (layout.width * layout.bits + 31) / 32 * 4;
  // Pixels follow the 14-byte file header, the info header and four bytes per palette entry: 54
  // with a 40-byte header and no palette, 1078 with 256 colours.
  const std::size_t pixel_offset = 14 + layout.header_size + 4 * layout.palette.size();
  // Starting from zeros leaves the reserved fields, the compression field (0 is uncompressed) and
  // the row padding correct without writing them.
  Bytes bytes(pixel_offset + stride * layout.height, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, bytes.size());
  Put32(bytes, 10, pixel_offset);
  Put32(bytes, 14, layout.header_size);
  Put32(bytes, 18, layout.width);
  // A negative height marks rows stored from the top down; -5 becomes 0xFFFFFFFB in the file.
  Put32(bytes, 22, layout.top_down ? -layout.height : layout.height);
  Put16(bytes, 26, 1);
  Put16(bytes, 28, layout.bits);
  Put32(bytes, 34, stride * layout.height);
  Put32(bytes, 46, layout.palette.size());
  for (std::size_t i = 0; i < layout.palette.size(); ++i) {
    const std::size_t at = 14 + layout.header_size + 4 * i;
    // Palette entries are blue, green, red and a fourth byte that stays zero, the reverse of the
    // order in which qRgb takes its channels.
    bytes[at] = qBlue(layout.palette[i]);
    bytes[at + 1] = qGreen(layout.palette[i]);
    bytes[at + 2] = qRed(layout.palette[i]);
  }
  for (int y = 0; y < layout.height; ++y) {
    // With 5 rows stored bottom-up, the top row y = 0 goes to stored row 4 and y = 4 to stored row
    // 0.
    const int stored_row = layout.top_down ? y : layout.height - 1 - y;
    // Found afresh for each row, because after the last pixel `out` stands at the padding and not
    // at the next row.
    std::uint8_t* out = bytes.data() + pixel_offset + stored_row * stride;
    for (int x = 0; x < layout.width; ++x) {
      const std::uint32_t v = value(x, y);
      if (layout.bits == 8) {
        *out++ = v;
        continue;
      }
      *out++ = qBlue(v);
      *out++ = qGreen(v);
      *out++ = qRed(v);
      if (layout.bits == 32) *out++ = 0x5A;
    }
  }
  return bytes;
}

Bytes PatternBitmap(const Layout& layout) { return MakeBitmap(layout, PatternColour); }

// Compares size and format before any pixel, so the loops stay inside the image. A failed
// assertion leaves only this function; the calling test goes on.
void ExpectPixels(const QImage& image, int width, int height,
                  const std::function<QRgb(int x, int y)>& expected) {
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);
  ASSERT_EQ(image.format(), QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // An RGB32 image reads back with alpha 0xFF, so the expected colour is made opaque before
      // comparing. Stopping at the first difference keeps a flipped picture from reporting
      // thousands of pixels.
      if (image.pixel(x, y) != (expected(x, y) | 0xFF000000u)) {
        FAIL() << "pixel " << x << ", " << y << " is " << std::hex << image.pixel(x, y)
               << ", expected " << expected(x, y);
      }
    }
  }
}

TEST(BitmapTest, ReadsTheTargetLayoutWithEveryPixelInPlace) {
  const Bytes file = PatternBitmap({152, 219, 24});
  // 152 pixels of 3 bytes are 456, already a multiple of four, so no padding: 54 + 456 * 219 =
  // 99918.
  ASSERT_EQ(file.size(), 99918u);
  ASSERT_EQ(file[10], 54);
  // Checks the pattern itself: were the top and bottom left pixels alike, a flipped read would be
  // harder to tell. They are (1, 2, 0) and (1, 144, 66).
  ASSERT_NE(PatternColour(0, 0), PatternColour(0, 218));

  TBitmap bitmap;
  bitmap.LoadFromBytes(file);
  EXPECT_EQ(bitmap.Width(), 152);
  EXPECT_EQ(bitmap.Height(), 219);
  ExpectPixels(bitmap.Image(), 152, 219, PatternColour);
}

// Written byte by byte: the first stored row is the bottom one, pixels are blue, green, red.
TEST(BitmapTest, FirstStoredRowOfPositiveHeightIsTheBottomRow) {
  // clang-format off
  const Bytes file = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // "BM", size, reserved, pixel offset
      40, 0, 0, 0,                                     // info header size
      2, 0, 0, 0, 2, 0, 0, 0,                          // width, height
      1, 0, 24, 0,                                     // planes, bits per pixel
      0, 0, 0, 0, 16, 0, 0, 0,                         // uncompressed, pixel bytes
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolution, colour counts
      0xFF, 0, 0, 0, 0xFF, 0, 0, 0,                    // bottom row: blue, green, padding
      0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,              // top row: red, white, padding
  };
  // clang-format on
  TBitmap bitmap;
  // These bytes do not come from MakeBitmap, so a row or channel order that the helper and the
  // reader both had wrong would still fail here.
  bitmap.LoadFromBytes(file);
  const QImage& image = bitmap.Image();
  ASSERT_EQ(image.size(), QSize(2, 2));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
}

// Entry i is (i, 255 - i, i / 2), for example (10, 245, 5) for 10. Up to 256 entries are all
// different, so a wrong index gives a wrong colour.
std::vector<QRgb> GreyPalette(int entries) {
  std::vector<QRgb> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(qRgb(i, 255 - i, i / 2));
  return palette;
}

struct LayoutCase {
  const char* name;
  Layout layout;
};

TEST(BitmapTest, ReadsEverySupportedLayout) {
  // Widths of 3 and 5 at 24 bits give rows of 9 and 15 bytes, padded to 12 and 16; a reader that
  // forgot the padding would slant the picture.
  const LayoutCase cases[] = {
      {"24-bit bottom-up, rows padded", {3, 5, 24}},
      {"24-bit top-down", {3, 5, 24, true}},
      {"32-bit bottom-up", {3, 5, 32}},
      {"32-bit top-down", {5, 3, 32, true}},
      {"one pixel", {1, 1, 24}},
      {"V4 header", {5, 2, 24, false, 108}},
      {"V5 header, top-down", {5, 2, 32, true, 124}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    bitmap.LoadFromBytes(PatternBitmap(c.layout));
    ExpectPixels(bitmap.Image(), c.layout.width, c.layout.height, PatternColour);
  }
}

TEST(BitmapTest, ReadsPalettedPixelsThroughThePalette) {
  // Over 7 x 3 pixels the index runs from 0 to 6 * 5 + 2 * 17 = 64 without repeating, so it stays
  // inside the 200 stored colours.
  const auto index = [](int x, int y) -> std::uint32_t { return (x * 5 + y * 17) % 200; };
  const std::vector<QRgb> palette = GreyPalette(200);
  for (const bool top_down : {false, true}) {
    SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBitmap({7, 3, 8, top_down, 40, palette}, index));
    ExpectPixels(bitmap.Image(), 7, 3, [&](int x, int y) { return palette[index(x, y)]; });
  }
}

TEST(BitmapTest, IndexPastTheStoredPaletteShowsBlack) {
  const std::vector<QRgb> palette = {qRgb(255, 255, 255), qRgb(10, 20, 30)};
  TBitmap bitmap;
  // The indices are 0, 4 and 8 with two colours stored. Entry 1 is used by no pixel and is not
  // black, so a reader that fell back to the last entry would show it.
  bitmap.LoadFromBytes(MakeBitmap({3, 1, 8, false, 40, palette}, [](int x, int) { return x * 4; }));
  ExpectPixels(bitmap.Image(), 3, 1,
               [&](int x, int) { return x == 0 ? palette[0] : qRgb(0, 0, 0); });
}

Bytes SavedByQt(const QImage& image, const char* format = "BMP") {
  QByteArray saved;
  QBuffer buffer(&saved);
  buffer.open(QIODevice::WriteOnly);
  // A non-fatal check, since the ASSERT macros can only be used in functions that return nothing.
  EXPECT_TRUE(image.save(&buffer, format));
  return Bytes(saved.begin(), saved.end());
}

TEST(BitmapTest, ReadsBitmapsQtWrites) {
  // More than 16 colours, so Qt writes the paletted copy with 8 bits per pixel.
  QImage colour(7, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 7; ++x) colour.setPixel(x, y, PatternColour(x, y));
  }
  const QImage paletted = colour.convertToFormat(QImage::Format_Indexed8);
  // Each file is compared with the image it was saved from, not with PatternColour, so a colour
  // changed by the conversion to a palette does not count against the reader.
  for (const QImage& image : {colour, paletted}) {
    SCOPED_TRACE(image.format());
    const Bytes file = SavedByQt(image);
    ASSERT_EQ(file[28], image.depth() == 8 ? 8 : 24);  // bits per pixel as Qt wrote them
    TBitmap bitmap;
    bitmap.LoadFromBytes(file);
    ExpectPixels(bitmap.Image(), 7, 3, [&](int x, int y) { return image.pixel(x, y); });
  }
}

// A change that breaks a valid bitmap, and the reason the reader must give.
struct DamageCase {
  const char* name;
  // Changes the file in place and may also shorten it.
  std::function<void(Bytes&)> damage;
  // Looked for anywhere in the exception's text, so a part of the message is enough.
  const char* reason;
};

// A valid 3 x 2 24-bit bitmap (stride 12, pixel data at 54, 78 bytes) and a 3 x 2 8-bit one with
// a full palette (pixel data at 1078).
Bytes ColourBitmap() { return PatternBitmap({3, 2, 24}); }
// Rows are 3 bytes padded to 4, so the whole file is 1078 + 2 * 4 = 1086 bytes.
Bytes PalettedBitmap() {
  return MakeBitmap({3, 2, 8, false, 40, GreyPalette(256)}, [](int x, int) { return x; });
}

// Each case's damage to `valid` makes the reader refuse it, saying the bitmap is not valid and
// why.
template <std::size_t N>
void ExpectEachRejected(const Bytes& valid, const DamageCase (&cases)[N]) {
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that damage does not add up.
    Bytes file = valid;
    c.damage(file);
    TBitmap bitmap;
    try {
      bitmap.LoadFromBytes(file);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      // Finding the prefix at position 0 means the text starts with it. An exception of another
      // type is not caught here and ends the test as a failure.
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Bitmap image is not valid: ", 0), 0u) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
  }
}

TEST(BitmapTest, DamagedOrUnsupportedBitmapsAreRejectedWithTheReason) {
  // The returned functions capture by value because they run after this call has ended, when its
  // parameters are gone.
  const auto set32 = [](std::size_t at, std::uint32_t v) {
    return [=](Bytes& b) { Put32(b, at, v); };
  };
  const auto set16 = [](std::size_t at, std::uint32_t v) {
    return [=](Bytes& b) { Put16(b, at, v); };
  };
  const auto keep = [](std::size_t n) { return [=](Bytes& b) { b.resize(n); }; };
  // Offsets used below: 10 pixel offset, 14 header size, 18 width, 22 height, 28 bits per pixel,
  // 30 compression. Each case leaves the other fields valid, so the reason given belongs to the
  // damaged one.
  const DamageCase cases[] = {
      {"empty", keep(0), "too short"},
      {"magic only", keep(2), "too short"},
      {"shorter than the info header", keep(53), "too short"},
      {"wrong magic", [](Bytes& b) { b[1] = 'A'; }, "\"BM\""},
      {"OS/2 core header", set32(14, 12), "header format is not supported"},
      {"header size zero", set32(14, 0), "header format is not supported"},
      {"header larger than the file", set32(14, 1000), "header is truncated"},
      {"header size wraps around", set32(14, 0xFFFFFFFF), "header is truncated"},
      {"zero width", set32(18, 0), "no pixels"},
      {"zero height", set32(22, 0), "no pixels"},
      {"negative width", set32(18, static_cast<std::uint32_t>(-3)), "no pixels"},
      {"most negative height", set32(22, 0x80000000), "too large"},
      {"huge width", set32(18, 0x7FFFFFFF), "too large"},
      {"wider than can be drawn", set32(18, 40000), "too large"},
      {"huge both ways, little data",
       [](Bytes& b) {
         // Both sides are within the size limit, but 98304 bytes a row times 32767 rows is
         // 3221127168, more than a signed 32-bit number holds. The comparison with the file's
         // length must not wrap.
         Put32(b, 18, 32767);
         Put32(b, 22, 32767);
       },
       "pixel data is truncated"},
      {"more rows than stored", set32(22, 3), "pixel data is truncated"},
      {"last byte missing", keep(77), "pixel data is truncated"},
      {"16 bits", set16(28, 16), "16 bits per pixel are not supported"},
      {"1 bit", set16(28, 1), "1 bits per pixel are not supported"},
      {"4 bits", set16(28, 4), "4 bits per pixel are not supported"},
      {"0 bits", set16(28, 0), "0 bits per pixel are not supported"},
      {"run-length encoded", set32(30, 1), "compressed"},
      {"bit fields", set32(30, 3), "compressed"},
      {"embedded JPEG", set32(30, 4), "compressed"},
      {"pixel offset at the end", set32(10, 78), "past the end"},
      {"pixel offset far past the end", set32(10, 0xFFFFFFFF), "past the end"},
      {"pixel offset inside the header", set32(10, 20), "overlaps the header"},
  };
  ExpectEachRejected(ColourBitmap(), cases);
}

TEST(BitmapTest, DamagedPalettesAreRejectedWithTheReason) {
  // Offset 46 holds the colour count. The cut to 154 bytes leaves 25 of the 256 entries, and the
  // last case loses one byte of the final row's padding.
  const DamageCase cases[] = {
      {"257 colours", [](Bytes& b) { Put32(b, 46, 257); }, "more than 256 colours"},
      {"colour count wraps around", [](Bytes& b) { Put32(b, 46, 0xFFFFFFFF); },
       "more than 256 colours"},
      {"palette cut short", [](Bytes& b) { b.resize(14 + 40 + 100); }, "palette is truncated"},
      {"pixel rows cut short", [](Bytes& b) { b.resize(b.size() - 1); }, "pixel data is truncated"},
  };
  ExpectEachRejected(PalettedBitmap(), cases);
}

TEST(BitmapTest, EveryTruncationOfAValidBitmapIsRejected) {
  for (const Bytes& whole : {ColourBitmap(), PalettedBitmap()}) {
    for (std::size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(testing::Message() << size << " of " << whole.size() << " bytes");
      // A copy of exactly `size` bytes, so a read past the end is a read past the buffer.
      const Bytes cut(whole.begin(), whole.begin() + size);
      TBitmap bitmap;
      EXPECT_THROW(bitmap.LoadFromBytes(cut), EInvalidGraphic);
    }
  }
}

TEST(BitmapTest, RandomlyDamagedHeadersLoadOrRaiseInvalidGraphicOnly) {
  std::mt19937 random;  // fixed default state: the same damage on every run
  const Bytes whole = PalettedBitmap();
  for (int round = 0; round < 5000; ++round) {
    Bytes file = whole;
    const int changes = 1 + round % 4;
    for (int i = 0; i < changes; ++i) {
      // The first 80 bytes are the 54 of the headers and the start of the palette. The same byte
      // may be hit twice, so a round can change fewer places than `changes`.
      file[random() % 80] = static_cast<std::uint8_t>(random());
    }
    // About half the rounds keep the full length; the others are cut to anything from 0 to 1085
    // bytes.
    file.resize(random() % 2 == 0 ? file.size() : random() % file.size());
    TBitmap bitmap;
    try {
      bitmap.LoadFromBytes(file);
      // Some damage, such as a changed palette colour, leaves a readable file, so loading is
      // allowed as long as it yields a picture.
      EXPECT_FALSE(bitmap.Image().isNull());
    } catch (const EInvalidGraphic&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "round " << round << ": " << e.what();
    }
  }
}

// A picture of `width` x 4 whose bottom-left pixel's colour recurs, so that its transparent
// form has holes.
QImage KeyedPicture(int width) {
  QImage image(width, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < width; ++x) {
      // In a picture 6 wide this makes 8 of the 24 pixels blue. The pattern's red is never 0 at
      // the widths used here, so no other pixel matches the key colour.
      image.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(0, 0, 255) : PatternColour(x, y));
    }
  }
  image.setPixel(0, 3, qRgb(0, 0, 255));
  return image;
}

TEST(PictureCloneTest, CloneSharesThePixelsAndTransparentFormUntilOneIsLoadedAgain) {
  const struct {
    const char* kind;
    std::function<std::unique_ptr<TGraphic>()> make;
    const char* format;
  } kKinds[] = {
      {"TBitmap", [] { return std::make_unique<TBitmap>(); }, "BMP"},
      {"TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }, "JPG"},
  };
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.kind);
    std::unique_ptr<TGraphic> original = k.make();
    original->LoadFromBytes(SavedByQt(KeyedPicture(6), k.format));
    // A deep copy, so later comparisons do not depend on the original's own buffer. It is taken
    // after loading because JPEG does not keep the drawn colours exactly.
    const QImage first_pixels = original->Image().copy();
    const QImage first_transparent = WithTransparentColour(first_pixels);
    ASSERT_EQ(original->TransparentImage(), first_transparent);

    const std::unique_ptr<TGraphic> clone = original->Clone();
    EXPECT_EQ(clone->Width(), 6);
    EXPECT_EQ(clone->Height(), 4);
    // Equal addresses show one shared buffer, where equal pixels would not. constBits is used
    // because bits would detach the image and give it a buffer of its own.
    EXPECT_EQ(clone->Image().constBits(), original->Image().constBits());
    EXPECT_EQ(clone->TransparentImage().constBits(), original->TransparentImage().constBits());

    // Another width, so a transparent form left over from the first picture could not pass for the
    // new one.
    clone->LoadFromBytes(SavedByQt(KeyedPicture(9), k.format));
    EXPECT_EQ(clone->Image().size(), QSize(9, 4));
    EXPECT_EQ(clone->TransparentImage(), WithTransparentColour(clone->Image()));
    EXPECT_EQ(original->Image(), first_pixels);
    EXPECT_EQ(original->TransparentImage(), first_transparent);
  }
}

TEST(BitmapTest, FailedLoadKeepsThePreviousPicture) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(PatternBitmap({3, 5, 24}));
  Bytes damaged = ColourBitmap();
  // Keeps the headers and 6 of the 24 pixel bytes, so the size and format can be read and only the
  // pixel data falls short. The heights differ, 5 against 2, so a half-replaced picture would
  // show.
  damaged.resize(60);
  EXPECT_THROW(bitmap.LoadFromBytes(damaged), EInvalidGraphic);
  ExpectPixels(bitmap.Image(), 3, 5, PatternColour);
}

}  // namespace
