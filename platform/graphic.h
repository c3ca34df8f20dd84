// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <span>

#include "platform/object.h"

class QImage;

// A picture read from the bytes of its file. Subclasses are the graphic kinds a stored
// window description can hold.
class TGraphic : public TObject {
 public:
  // Size in pixels; zero before anything was loaded.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Reads the picture from the bytes of its file; throws (EInvalidGraphic / EJPEG) on bad data.
  virtual void LoadFromBytes(std::span<const std::uint8_t> data) = 0;

  // The picture's pixels (QImage::Format_RGB32, Width() x Height()), produced on first use and
  // reused afterwards. May throw on the first call (see TJPEGImage).
  virtual const QImage& Image() = 0;
};
