// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/target_drawing.h"

#include "support/built_in_pictures.h"

namespace {

// The picture's pixel shown at (x, y) of its drawing in `box`.
QRgb TargetPixelAt(const TRect& box, int x, int y) {
  const QImage& picture = TargetPicture();
  // The scaling is in whole numbers and rounds down: a picture 100 wide drawn 40 wide answers x =
  // 3 from column 3 * 100 / 40 = 7. An x below the drawing's width keeps the column inside the
  // picture.
  const QSize drawing = TargetDrawingSize(box);
  return Opaque(picture.pixel(x * picture.width() / drawing.width(),
                              y * picture.height() / drawing.height()));
}

}  // namespace

QSize TargetDrawingSize(const TRect& box) {
  return TargetPicture().size().scaled(box.width, box.height, Qt::KeepAspectRatio);
}

bool TargetTransparentAt(const TRect& box, int x, int y) {
  const QImage& picture = TargetPicture();
  // The key colour is the picture's bottom-left pixel.
  return TargetPixelAt(box, x, y) == Opaque(picture.pixel(0, picture.height() - 1));
}

QImage ExpectedTargetBox(const TRect& box) {
  const QSize drawing = TargetDrawingSize(box);
  QImage expected(box.width, box.height, QImage::Format_RGB32);
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      const QRgb under = Opaque(Background().pixel(box.left + x, box.top + y));
      // The width test comes first, as columns right of the drawing would map past the picture's
      // edge.
      const bool drawn = x < drawing.width() && !TargetTransparentAt(box, x, y);
      expected.setPixel(x, y, drawn ? TargetPixelAt(box, x, y) : under);
    }
  }
  return expected;
}
