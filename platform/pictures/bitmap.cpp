// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/bitmap.h"

#include <QImage>

#include <array>
#include <string>

#include "platform/ground/exceptions.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::size_t kMaxPaletteEntries = 256;
// Qt's raster painting addresses coordinates as 16-bit numbers, so nothing wider or taller
// could be drawn anyway.
constexpr std::int64_t kMaxSide = 32767;

[[noreturn]] void Invalid(const std::string& reason) {
  throw EInvalidGraphic("Bitmap image is not valid: " + reason);
}

// Little-endian fields at `offset`; the caller has checked that they lie inside `data`.
std::uint16_t U16(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint32_t>(data[offset]) |
         static_cast<std::uint32_t>(data[offset + 1]) << 8 |
         static_cast<std::uint32_t>(data[offset + 2]) << 16 |
         static_cast<std::uint32_t>(data[offset + 3]) << 24;
}
std::int32_t I32(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::int32_t>(U32(data, offset));
}

// The colours of an 8-bit bitmap. Indices past the stored entries show black, as a missing
// entry is a harmless writer's slip rather than a broken file.
std::array<QRgb, kMaxPaletteEntries> ReadPalette(std::span<const std::uint8_t> data,
                                                 std::size_t offset, std::uint32_t colours_used) {
  const std::size_t entries = colours_used == 0 ? kMaxPaletteEntries : colours_used;
  if (entries > kMaxPaletteEntries) Invalid("the palette has more than 256 colours");
  if (offset > data.size() || (data.size() - offset) / 4 < entries) {
    Invalid("the palette is truncated");
  }
  std::array<QRgb, kMaxPaletteEntries> palette{};  // zero, which shows black in Format_RGB32
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = offset + 4 * i;
    palette[i] = qRgb(data[at + 2], data[at + 1], data[at]);
  }
  return palette;
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return image_->width(); }

int TBitmap::Height() const { return image_->height(); }

const QImage& TBitmap::Image() { return *image_; }

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto clone = std::make_unique<TBitmap>();
  *clone->image_ = *image_;  // QImage shares the pixels until one side writes to them
  clone->ShareTransparentImage(*this);
  return clone;
}

// Read here rather than through Qt's BMP reader, which loads a file cut short inside its pixels,
// or one whose pixels start past its end, as if it were whole, and refuses a broken file
// without saying what is wrong with it.
void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data) {
  if (data.size() < kFileHeaderSize + kInfoHeaderSize) Invalid("the file is too short");
  if (data[0] != 'B' || data[1] != 'M') Invalid("the file does not start with \"BM\"");
  const std::uint32_t pixel_offset = U32(data, 10);
  const std::uint32_t header_size = U32(data, 14);
  if (header_size < kInfoHeaderSize) Invalid("the header format is not supported");
  if (header_size > data.size() - kFileHeaderSize) Invalid("the header is truncated");
  const std::int64_t width = I32(data, 18);
  const std::int64_t stored_height = I32(data, 22);
  const int bits_per_pixel = U16(data, 28);
  const std::uint32_t compression = U32(data, 30);
  const std::uint32_t colours_used = U32(data, 46);

  if (compression != kUncompressed) Invalid("compressed bitmaps are not supported");
  if (bits_per_pixel != 8 && bits_per_pixel != 24 && bits_per_pixel != 32) {
    Invalid(std::to_string(bits_per_pixel) + " bits per pixel are not supported");
  }
  // A negative height marks rows stored top-down.
  const bool top_down = stored_height < 0;
  const std::int64_t height = top_down ? -stored_height : stored_height;
  if (width <= 0 || height <= 0) Invalid("the picture has no pixels");
  if (width > kMaxSide || height > kMaxSide) Invalid("the picture is too large");

  const std::size_t headers_end = kFileHeaderSize + header_size;
  std::array<QRgb, kMaxPaletteEntries> palette{};
  if (bits_per_pixel == 8) palette = ReadPalette(data, headers_end, colours_used);
  if (pixel_offset < headers_end) Invalid("the pixel data overlaps the header");
  if (pixel_offset >= data.size()) Invalid("the pixel data lies past the end of the file");
  // Rows are padded to whole 32-bit words. The side limit keeps this far from overflowing.
  const std::size_t stride = static_cast<std::size_t>((width * bits_per_pixel + 31) / 32 * 4);
  if ((data.size() - pixel_offset) / stride < static_cast<std::size_t>(height)) {
    Invalid("pixel data is truncated");
  }

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) Invalid("there is not enough memory for the picture");
  const int bytes_per_pixel = bits_per_pixel / 8;
  const int columns = image.width();
  const int rows = image.height();
  for (int y = 0; y < rows; ++y) {
    const std::size_t stored_row = top_down ? y : rows - 1 - y;
    const std::uint8_t* in = data.data() + pixel_offset + stored_row * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < columns; ++x, in += bytes_per_pixel) {
      out[x] = bytes_per_pixel == 1 ? palette[in[0]] : qRgb(in[2], in[1], in[0]);
    }
  }
  *image_ = std::move(image);
  PixelsReplaced();
}
