// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/picture_drawing_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Works out where a picture goes, resamples it and makes its background transparent. The functions
// keep no state, and both image functions leave their source unchanged and answer a null source
// with a null image. Rectangle and resampling arithmetic is done in 64-bit integers and truncates.
// For example, a 400 x 300 picture in a 200 x 200 box has 80000 > 60000, so the width limits it
// and it becomes 200 x 150.
TRect PictureRect(int pw, int ph, const TRect& box, bool proportional) {
  const std::int64_t bw = std::max(box.width, 0);
  const std::int64_t bh = std::max(box.height, 0);
  const bool fits = pw <= bw && ph <= bh;
  const bool empty = pw <= 0 || ph <= 0;  // nothing to scale, and no size to divide by
  if (!proportional || fits || empty) return {box.left, box.top, pw, ph};
  // pw / ph > bw / bh: the width limits the size, else the height does. Cross-multiplied in
  // 64 bits so no rounding can tip the choice.
  if (static_cast<std::int64_t>(pw) * bh > static_cast<std::int64_t>(ph) * bw) {
    return {box.left, box.top, static_cast<int>(bw), static_cast<int>(ph * bw / pw)};
  }
  return {box.left, box.top, static_cast<int>(pw * bh / ph), static_cast<int>(bh)};
}

QImage ScaleNearest(const QImage& source, int w, int h) {
  if (source.isNull() || w <= 0 || h <= 0) return QImage();
  QImage result(w, h, source.format());
  if (result.isNull()) return result;
  // Indexed pixels are copied as palette indexes, which mean nothing without the table.
  result.setColorTable(source.colorTable());
  const std::int64_t sw = source.width();
  const std::int64_t sh = source.height();
  const std::ptrdiff_t pixel_bytes = source.depth() / 8;
  std::vector<int> source_x(w);
  // One column table serves every row. Going from 3 columns to 2 takes source columns 0 and 1.
  for (int x = 0; x < w; ++x) source_x[x] = static_cast<int>(x * sw / w);
  for (int y = 0; y < h; ++y) {
    const uchar* in = source.constScanLine(static_cast<int>(y * sh / h));
    uchar* out = result.scanLine(y);
    for (int x = 0; x < w; ++x) {
      std::memcpy(out + x * pixel_bytes, in + source_x[x] * pixel_bytes, pixel_bytes);
    }
  }
  return result;
}

QRect DevicePixels(const QTransform& to_device, const TRect& logical) {
  const QRectF mapped =
      to_device.mapRect(QRectF(logical.left, logical.top, logical.width, logical.height));
  // Rounded as Qt rounds a rectangle's edges when it fills or clips it: a device pixel belongs
  // to the rectangle whose span holds its centre.
  const auto edge = [](double at) { return static_cast<int>(std::floor(at + 0.5)); };
  const int left = edge(mapped.left());
  const int top = edge(mapped.top());
  return {left, top, edge(mapped.right()) - left, edge(mapped.bottom()) - top};
}

QImage ScaleToDevice(const QImage& source, int w, int h) {
  if (source.isNull() || w <= 0 || h <= 0) return QImage();
  const auto uneven = [](int from, int to) { return to > from && to % from != 0; };
  if (uneven(source.width(), w) || uneven(source.height(), h)) {
    return source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return ScaleNearest(source, w, h);
}

QImage WithTransparentColour(const QImage& source) {
  if (source.isNull()) return QImage();
  QImage result = source.convertToFormat(QImage::Format_ARGB32);
  // Forcing alpha to opaque on both sides makes the comparison one of colour only.
  const QRgb key = result.pixel(0, result.height() - 1) | 0xFF000000u;
  for (int y = 0; y < result.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const QRgb opaque = row[x] | 0xFF000000u;
      row[x] = opaque == key ? 0u : opaque;
    }
  }
  return result;
}
