// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/window_pixels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

#include "support/built_in_pictures.h"

// Reads a window back as pixels and checks them against expected pictures or colours. Grab's image
// goes to ExpectShows or CountPixels, which pass pixels through Opaque before comparing. Image and
// window coordinates agree only at a pixel ratio of 1, so Grab fails the test at another ratio,
// though it still returns the image.
QImage Grab(const TForm& form) {
  const QPixmap pixmap = form.Handle()->grab();
  EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb ButtonColour() { return Opaque(QApplication::palette().color(QPalette::Button).rgb()); }

void ExpectShows(const QImage& got, QPoint at, const QImage& expected) {
  int wrong = 0;
  std::string first;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb g = Opaque(got.pixel(at.x() + x, at.y() + y));
      const QRgb e = Opaque(expected.pixel(x, y));
      if (g == e) continue;
      // Only the first difference is kept as text, so a wholly wrong picture gives one failure
      // with a count.
      if (wrong++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) is %08x, expected %08x", at.x() + x, at.y() + y,
                      g, e);
        first = text;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

int CountPixels(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  // QRect's bottom and right are the last row and column inside it, hence <=.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += Opaque(image.pixel(x, y)) == colour;
  }
  return count;
}
