// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/pictures/graphic.h"

// A picture read from a Windows device-independent bitmap file: uncompressed 8-bit (with
// palette), 24-bit or 32-bit pixels, rows stored bottom-up or top-down. The pixels are read
// completely when the file is loaded, so every error shows up there.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;

  // Reads the whole file. Throws EInvalidGraphic, naming what is wrong, for anything that is
  // not one of the layouts above; the picture loaded before stays then.
  void LoadFromBytes(std::span<const std::uint8_t> data) override;

  // The pixels read by the last successful load; a null image before any.
  const QImage& Image() override;

  std::unique_ptr<TGraphic> Clone() const override;

 private:
  std::unique_ptr<QImage> image_;
};
