// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/ground/object.h"

class QImage;

// A picture read from the bytes of its file. Subclasses are the graphic kinds a stored
// window description can hold.
class TGraphic : public TObject {
 public:
  TGraphic();
  ~TGraphic() override;

  // Size in pixels; zero before anything was loaded.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Reads the picture from the bytes of its file; throws (EInvalidGraphic / EJPEG) on bad data.
  virtual void LoadFromBytes(std::span<const std::uint8_t> data) = 0;

  // The picture's pixels (QImage::Format_RGB32, Width() x Height()), produced on first use and
  // reused afterwards. May throw on the first call (see TJPEGImage).
  virtual const QImage& Image() = 0;

  // A second picture of the same kind showing the same pixels. The two share the pixels, and
  // the transparent form made from them, until either is loaded again.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  // Image() with every pixel of its bottom-left pixel's colour fully transparent and every
  // other pixel opaque (see WithTransparentColour), made on first use and shared with clones.
  // Null while Image() is; throws as Image() does.
  const QImage& TransparentImage();

 protected:
  // Makes this picture share `other`'s transparent form; for Clone.
  void ShareTransparentImage(const TGraphic& other);
  // Parts from the transparent form made so far; every load calls this.
  void PixelsReplaced();

 private:
  // The transparent form, null until made; one object for a picture and all its clones.
  std::shared_ptr<QImage> transparent_;
};
