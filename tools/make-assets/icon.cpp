// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "assets.h"

#include <cmath>

namespace assets {
namespace {

enum Colour : int {
  Clear,
  Black,
  DarkGrey,
  Grey,
  OffWhite,
  LightGrey,
  Red,
  DarkRed,
  BrightRed,
  Yellow,
  Gold,
  Orange,
  Brown,
  DarkBrown,
  Blue,
  DarkBlue,
};

}  // namespace

// 32x32, 16-colour program icon: a red and white bullseye with a black
// crosshair over it, on a transparent ground. Drawn per pixel so the rings
// stay symmetric at this tiny size.
QImage drawIcon() {
  QImage img(iconSize, iconSize, QImage::Format_Indexed8);
  img.setColorTable({
      qRgba(0, 0, 0, 0),    // Clear
      qRgb(16, 16, 20),     // Black
      qRgb(64, 64, 72),     // DarkGrey
      qRgb(128, 128, 136),  // Grey
      qRgb(250, 250, 245),  // OffWhite
      qRgb(200, 200, 196),  // LightGrey
      qRgb(214, 36, 36),    // Red
      qRgb(140, 16, 24),    // DarkRed
      qRgb(244, 80, 64),    // BrightRed
      qRgb(255, 214, 64),   // Yellow
      qRgb(214, 160, 40),   // Gold
      qRgb(240, 128, 32),   // Orange
      qRgb(150, 92, 44),    // Brown
      qRgb(90, 52, 24),     // DarkBrown
      qRgb(60, 96, 180),    // Blue
      qRgb(28, 44, 96),     // DarkBlue
  });

  const double c = (iconSize - 1) / 2.0;
  for (int y = 0; y < iconSize; ++y) {
    for (int x = 0; x < iconSize; ++x) {
      const double dx = x - c;
      const double dy = y - c;
      const double d = std::sqrt(dx * dx + dy * dy);
      // Light from the upper left: the lower right half of each ring is darker.
      const bool shaded = dx + dy > 2.5;
      int colour = Clear;
      if (d <= 15.2) colour = DarkRed;
      if (d <= 14.0) colour = shaded ? Red : BrightRed;
      if (d <= 11.0) colour = shaded ? LightGrey : OffWhite;
      if (d <= 8.0) colour = shaded ? Red : BrightRed;
      if (d <= 5.0) colour = shaded ? LightGrey : OffWhite;
      if (d <= 2.6) colour = Yellow;
      if (d <= 1.2) colour = Gold;

      // Crosshair: two-pixel lines with a gap around the bullseye, plus a
      // thin sight ring between the outer rings.
      const bool onVertical = (x == 15 || x == 16) && std::abs(dy) >= 4.0;
      const bool onHorizontal = (y == 15 || y == 16) && std::abs(dx) >= 4.0;
      if (onVertical || onHorizontal) colour = Black;
      if (std::abs(d - 11.0) < 0.55) colour = Black;
      img.setPixel(x, y, uint(colour));
    }
  }
  return img;
}

}  // namespace assets
