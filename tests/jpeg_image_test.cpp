// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/jpeg_image.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE and size_t without declaring them
#include <cstdlib>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/ground/exceptions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// How a test picture is compressed.
struct Encoding {
  // High enough that the flat blocks of BlockPicture come back within the tolerance of 8 that the
  // tests allow; a lower default would call for wider tolerances.
  int quality = 95;
  bool grey = false;
  bool subsampled = false;  // 4:2:0 chroma rather than 4:4:4
};

// `image` compressed as a baseline JPEG by libjpeg.
Bytes EncodeJpeg(const QImage& image, const Encoding& encoding = {}) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // Starting from a null pointer and a zero size makes jpeg_mem_dest allocate the buffer itself
  // and grow it as needed. It then belongs to this function, as jpeg_destroy_compress does not
  // free it.
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  cinfo.input_components = encoding.grey ? 1 : 3;
  cinfo.in_color_space = encoding.grey ? JCS_GRAYSCALE : JCS_RGB;
  // This reads in_color_space, so the colour space is set before it. It also fills in the
  // component table, so the quality and sampling factors have to follow it or they would be
  // overwritten.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, encoding.quality, TRUE);
  if (!encoding.grey) {
    const int factor = encoding.subsampled ? 2 : 1;
    // Component 0 is luma. A factor of 2 against the chroma's 1 halves the chroma both ways
    // (4:2:0); a factor of 1 keeps every chroma sample (4:4:4).
    cinfo.comp_info[0].h_samp_factor = factor;
    cinfo.comp_info[0].v_samp_factor = factor;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // Wide enough for RGB; a grey picture uses only the first third.
  std::vector<JSAMPLE> row(image.width() * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, cinfo.next_scanline);
      if (encoding.grey) {
        // Grey takes the green channel alone, so a coloured picture is encoded as its green
        // pattern, not as its luminance.
        row[x] = qGreen(p);
      } else {
        row[3 * x] = qRed(p);
        row[3 * x + 1] = qGreen(p);
        row[3 * x + 2] = qBlue(p);
      }
    }
    JSAMPROW rows[] = {row.data()};
    // Advances next_scanline, which both picks the next row to fill and ends the loop.
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Only valid after jpeg_finish_compress, which flushes the last bytes and stores the final
  // pointer and size in out and out_size.
  Bytes bytes(out, out + out_size);
  std::free(out);
  return bytes;
}

// Flat 8 x 8 blocks in colours whose channels all differ, laid out 4 across and 3 down.
constexpr QRgb kBlockColours[3][4] = {
    {qRgb(200, 30, 60), qRgb(20, 180, 90), qRgb(40, 70, 220), qRgb(250, 250, 250)},
    {qRgb(10, 10, 10), qRgb(230, 200, 20), qRgb(120, 20, 160), qRgb(90, 140, 140)},
    {qRgb(255, 128, 0), qRgb(0, 128, 255), qRgb(128, 255, 0), qRgb(60, 30, 10)},
};

QImage BlockPicture() {
  QImage image(32, 24, QImage::Format_RGB32);
  for (int y = 0; y < 24; ++y) {
    // The squares line up with JPEG's own 8 x 8 blocks, so at 4:4:4 no block holds an edge that
    // would ring. Pixel (12, 20), for example, takes row 2, column 1: qRgb(0, 128, 255).
    for (int x = 0; x < 32; ++x) image.setPixel(x, y, kBlockColours[y / 8][x / 8]);
  }
  return image;
}

// Busy detail in every channel, where the DCT variant and the chroma upsampling show.
QImage DetailedPicture() {
  // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
  // used and the cropping is exercised too.
  QImage image(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The masks wrap each channel into 0 to 255. Pixel (10, 5) gets red 425 & 0xFF = 169, green
      // 115 and blue 350 & 0xFF = 94.
      image.setPixel(x, y,
                     qRgb((x * 37 + y * 11) & 0xFF, (x * x + 3 * y) & 0xFF, (x * y * 7) & 0xFF));
    }
  }
  return image;
}

std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

// The limit is inclusive and applies to each channel separately: with a tolerance of 8, 200
// matches 208 but not 209. Alpha is not compared.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(JpegImageTest, LoadGivesTheSizeFromTheHeader) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeJpeg(DetailedPicture()));
  EXPECT_EQ(jpeg.Width(), 37);
  EXPECT_EQ(jpeg.Height(), 23);
}

TEST(JpegImageTest, DecodesThePictureWithinJpegTolerance) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeJpeg(BlockPicture()));
  const QImage& image = jpeg.Image();
  ASSERT_EQ(image.size(), QSize(32, 24));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  for (int by = 0; by < 3; ++by) {
    for (int bx = 0; bx < 4; ++bx) {
      // Samples the middle of each block, away from its borders: block (3, 2) is read at (28, 20).
      const QRgb got = image.pixel(bx * 8 + 4, by * 8 + 4);
      EXPECT_TRUE(Near(got, kBlockColours[by][bx], 8))
          << "block " << bx << ", " << by << " is " << std::hex << got;
    }
  }
}

TEST(JpegImageTest, GreyscaleJpegComesOutAsEqualRgbChannels) {
  QImage grey(16, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y) {
    // The step from 40 to 200 falls at x = 8, on a block border, so each half stays flat through
    // compression.
    for (int x = 0; x < 16; ++x)
      grey.setPixel(x, y, x < 8 ? qRgb(40, 40, 40) : qRgb(200, 200, 200));
  }
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeJpeg(grey, {.grey = true}));
  const QImage& image = jpeg.Image();
  ASSERT_EQ(image.size(), QSize(16, 8));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb p = image.pixel(x, y);
      // Exact, unlike the checks against the source colours below: compression may shift the grey
      // level, but it must shift all three channels alike.
      EXPECT_EQ(qRed(p), qGreen(p));
      EXPECT_EQ(qBlue(p), qGreen(p));
    }
  }
  EXPECT_TRUE(Near(image.pixel(4, 4), qRgb(40, 40, 40), 6));
  EXPECT_TRUE(Near(image.pixel(12, 4), qRgb(200, 200, 200), 6));
}

// The reference: libjpeg itself at full scale with the accurate integer DCT and smooth
// upsampling. Any other DCT, upsampling or scale changes some pixels of a detailed picture.
QImage ReferenceDecode(const Bytes& bytes) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal error, so this function must only be given
  // bytes that decode.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header sets the defaults and jpeg_start_decompress acts on the settings, so these
  // choices have to stand between the two.
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  QImage image(cinfo.output_width, cinfo.output_height, QImage::Format_RGB32);
  std::vector<JSAMPLE> row(cinfo.output_width * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next row.
    const int y = cinfo.output_scanline;
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

TEST(JpegImageTest, DecodesExactlyWithAccurateDctAndSmoothUpsampling) {
  const Bytes bytes = EncodeJpeg(DetailedPicture(), {.quality = 60, .subsampled = true});
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes);
  // No tolerance is needed: both sides decode the same bytes, so the compression loss is the same
  // and only the decoder's settings could differ.
  EXPECT_EQ(jpeg.Image(), ReferenceDecode(bytes));
}

// Every pixel as the whole stored word, so that the unused top byte, which Format_RGB32 keeps
// at 0xff and QImage's comparison leaves out, is checked too.
std::vector<quint32> StoredWords(const QImage& image) {
  std::vector<quint32> words;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    words.insert(words.end(), row, row + image.width());
  }
  return words;
}

TEST(JpegImageTest, DecodedWordsEqualTheReferenceIncludingTheOpaqueTopByte) {
  const struct {
    const char* name;
    Encoding encoding;
  } kCases[] = {
      {"colour 4:4:4", {.quality = 90}},
      {"colour 4:2:0", {.quality = 60, .subsampled = true}},
      {"grey", {.grey = true}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeJpeg(DetailedPicture(), c.encoding);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes);
    EXPECT_EQ(StoredWords(jpeg.Image()), StoredWords(ReferenceDecode(bytes)));
  }
}

TEST(JpegImageTest, ImageIsDecodedOnceAndReused) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeJpeg(BlockPicture()));
  const QImage& first = jpeg.Image();
  ASSERT_FALSE(first.isNull());
  // Copied before the second call, since `first` is a reference and would follow a picture decoded
  // again into the same object. The address alone could not reveal that; a changed key would.
  const qint64 key = first.cacheKey();
  const QImage& second = jpeg.Image();
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(second.cacheKey(), key);
}

TEST(JpegImageTest, LoadingAnotherPictureDecodesTheNewOne) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeJpeg(BlockPicture()));
  // Image() has to be called here, so that a decoded picture is already held when the second load
  // comes and a stale one would show as 32 x 24.
  ASSERT_EQ(jpeg.Image().size(), QSize(32, 24));
  jpeg.LoadFromBytes(EncodeJpeg(DetailedPicture()));
  EXPECT_EQ(jpeg.Image().size(), QSize(37, 23));
}

// Bytes that are no readable JPEG header, and the libjpeg message code they raise.
struct HeaderCase {
  const char* name;
  Bytes bytes;
  int code;
};

TEST(JpegImageTest, UnreadableHeaderRaisesJpegErrorWithTheLibraryCode) {
  const HeaderCase cases[] = {
      {"bitmap bytes", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0}, JERR_NO_SOI},
      {"no bytes", {}, JERR_INPUT_EMPTY},
      {"garbage after the start marker",
       {0xFF, 0xD8, 'g', 'a', 'r', 'b', 'a', 'g', 'e'},
       JERR_NO_IMAGE},
      {"end marker before any image", {0xFF, 0xD8, 0xFF, 0xD9}, JERR_NO_IMAGE},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJPEGImage jpeg;
    try {
      jpeg.LoadFromBytes(c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EJPEG& e) {
      EXPECT_EQ(e.what(), JpegError(c.code));
    }
    EXPECT_EQ(jpeg.Width(), 0);
    // Outside the try block, so after a failed load Image() must return a null picture rather than
    // raise the error again.
    EXPECT_TRUE(jpeg.Image().isNull());
  }
}

// Offset of the byte after the JPEG marker 0xFF `marker`.
std::size_t MarkerEnd(const Bytes& bytes, std::uint8_t marker) {
  // Written as i + 1 < size so that empty input skips the loop instead of wrapping below zero. The
  // first matching pair wins: the start marker 0xD8 at offset 0 gives 2.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i + 2;
  }
  ADD_FAILURE() << "no marker " << int{marker};
  return 0;
}

TEST(JpegImageTest, FailedDecodeIsReportedOnceThenTheImageIsNull) {
  Bytes bytes = EncodeJpeg(BlockPicture());
  // The first component of the frame header names quantization table 3, which the file
  // never defines: the header reads, the decode cannot start.
  const std::size_t sof = MarkerEnd(bytes, 0xC0);
  // After the marker come the length (2 bytes), precision (1), height (2), width (2) and component
  // count (1), which puts the first component's id at +8, its sampling factors at +9 and its table
  // number at +10.
  ASSERT_EQ(bytes[sof + 8], 1);  // first component id
  bytes[sof + 10] = 3;
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes);
  EXPECT_EQ(jpeg.Width(), 32);
  EXPECT_EQ(jpeg.Height(), 24);
  try {
    jpeg.Image();
    ADD_FAILURE() << "decoded";
  } catch (const EJPEG& e) {
    EXPECT_EQ(e.what(), JpegError(JERR_NO_QUANT_TABLE));
  }
  // Decoding the same bytes again would raise the same error, so these two calls show that the
  // failure is remembered and the null image stays.
  EXPECT_NO_THROW(EXPECT_TRUE(jpeg.Image().isNull()));
  EXPECT_NO_THROW(EXPECT_TRUE(jpeg.Image().isNull()));
}

TEST(JpegImageTest, TruncatedJpegDecodesWhatIsThere) {
  const Bytes whole = EncodeJpeg(BlockPicture());
  // Half of the compressed pixels stay: the top row of blocks is complete.
  const std::size_t scan = MarkerEnd(whole, 0xDA);
  // Keeps all the headers and half of what follows the scan marker: with the scan at 600 in 1000
  // bytes, 800 would stay. The end marker is lost as well.
  const Bytes cut(whole.begin(), whole.begin() + scan + (whole.size() - scan) / 2);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(cut);
  const QImage* image = nullptr;
  ASSERT_NO_THROW(image = &jpeg.Image());
  ASSERT_EQ(image->size(), QSize(32, 24));
  for (int bx = 0; bx < 4; ++bx) {
    // Checks only y = 4, in the top row of blocks; the lower rows may depend on bytes that were
    // cut off.
    EXPECT_TRUE(Near(image->pixel(bx * 8 + 4, 4), kBlockColours[0][bx], 8)) << "block " << bx;
  }
}

}  // namespace
