// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/pictures/graphic.h"

// A JPEG picture. Loading reads only the header, for the size; the pixels are decoded when
// first asked for, since the background may never be shown.
class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  int Width() const override;
  int Height() const override;

  // Keeps a copy of `data` and reads its header. Throws EJPEG "JPEG error #N", N the JPEG
  // library's message code, if the header cannot be read; the picture loaded before stays then.
  void LoadFromBytes(std::span<const std::uint8_t> data) override;

  // Decodes the picture on the first call after a load and returns the same image from then
  // on. A decode that fails throws EJPEG (or EOutOfResources if the pixels do not fit in
  // memory or would take more than 256 MB) on that first call only; later calls return a null image
  // without trying again, so a broken picture is reported once rather than on every repaint. Null
  // before any load.
  const QImage& Image() override;

  // Shares the decoded pixels if this picture has been decoded; else the clone decodes its own
  // copy of the file when first asked.
  std::unique_ptr<TGraphic> Clone() const override;

 private:
  std::vector<std::uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
  // Whether data_ still waits to be decoded into image_.
  bool decode_pending_ = false;
  std::unique_ptr<QImage> image_;
};
