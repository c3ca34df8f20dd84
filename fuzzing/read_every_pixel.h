// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>

// Reads every pixel of a decoded picture, so one left unwritten or out of bounds shows under
// the sanitizers.
inline void ReadEveryPixel(const QImage& image) {
  std::uint32_t sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) sum += row[x];
  }
  volatile std::uint32_t keep = sum;
  (void)keep;
}
