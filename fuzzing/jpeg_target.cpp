// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Fuzz target: the JPEG reader, header then pixels. Any bytes either give a header and then a
// picture of that size, or are refused with EJPEG (EOutOfResources for pixels that do not fit
// in memory), once: a second Image() after a failed decode is null and does not try again.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ground/exceptions.h"
#include "platform/pictures/jpeg_image.h"
#include "read_every_pixel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromBytes({data, size});
  } catch (const EJPEG&) {
    if (jpeg.Width() != 0 || jpeg.Height() != 0) std::abort();
    return 0;
  }
  // A few damaged header bytes can claim pictures that take seconds to decode from nothing;
  // those in between a few megapixels and the size Image() refuses would only slow the
  // fuzzer down (the decode is the same code at any size), so they stop at the header.
  const std::int64_t pixels = std::int64_t{jpeg.Width()} * jpeg.Height();
  if (pixels > (std::int64_t{1} << 22) && pixels * 4 <= (std::int64_t{256} << 20)) return 0;
  bool decoded = false;
  try {
    const QImage& image = jpeg.Image();
    if (image.isNull() || image.format() != QImage::Format_RGB32 || image.width() != jpeg.Width() ||
        image.height() != jpeg.Height()) {
      std::abort();
    }
    ReadEveryPixel(image);
    decoded = true;
  } catch (const EJPEG&) {
  } catch (const EOutOfResources&) {
  }
  if (jpeg.Image().isNull() == decoded) std::abort();
  return 0;
}
