// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Fuzz target: the bitmap reader. Any bytes either load, giving a picture whose every pixel can
// be read, or are refused with EInvalidGraphic; anything else is a failure.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ground/exceptions.h"
#include "platform/pictures/bitmap.h"
#include "read_every_pixel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromBytes({data, size});
  } catch (const EInvalidGraphic&) {
    if (!bitmap.Image().isNull()) std::abort();  // a failed first load keeps the null picture
    return 0;
  }
  const QImage& image = bitmap.Image();
  if (image.isNull() || image.format() != QImage::Format_RGB32 || image.width() != bitmap.Width() ||
      image.height() != bitmap.Height()) {
    std::abort();
  }
  ReadEveryPixel(image);
  return 0;
}
