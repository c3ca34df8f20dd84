// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// How the picture component lays a picture out, scales it and keys out its transparent
// colour, and a form of images drawing one picture all three ways.

// Internal: the drawing is tested on its own, apart from any form.
#include "platform/pictures/picture_drawing_internal.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/loading/form_reader.h"
#include "support/picture_files.h"
#include "support/test_form.h"
#include "support/window_pixels.h"

namespace {

// Checks three drawing functions on small images and then together on a shown form. PictureRect
// must give the place and size a picture takes in its box, ScaleNearest the resized pixels, and
// WithTransparentColour a copy whose bottom-left colour is see-through. Table-driven tests hold
// hand-worked expectations for each function. The last test sends bitmap bytes through the form
// reader, shows the form and compares grabbed pixels, so it also covers the order of keying and
// scaling.
struct PictureRectCase {
  const char* name;
  int pw;
  int ph;
  TRect box;
  bool proportional;
  TRect expected;
};

// Boxes and results are left, top, width, height. The tighter side sets the scale and the other
// side is truncated: 152 x 219 in 41 x 57 is limited by height, and 57 * 152 / 219 = 39.56 gives
// 39. The top left corner stays at the box's corner in each case. Multiplying 100000 by 30000
// gives 3,000,000,000, more than a signed 32-bit int holds, so that case needs wider arithmetic.
TEST(PictureRectTest, PlacesPictureAtTopLeftAndOnlyEverScalesDown) {
  const PictureRectCase cases[] = {
      {"target into the small box keeps its proportions",
       152,
       219,
       {5, 7, 41, 57},
       true,
       {5, 7, 39, 57}},
      {"background one pixel smaller than box", 352, 288, {0, 0, 353, 289}, true, {0, 0, 352, 288}},
      {"exact fit", 100, 50, {3, 4, 100, 50}, true, {3, 4, 100, 50}},
      {"smaller picture is never scaled up", 10, 10, {0, 0, 100, 50}, true, {0, 0, 10, 10}},
      {"wide picture limited by width", 200, 50, {0, 0, 100, 100}, true, {0, 0, 100, 25}},
      {"tall picture limited by height", 50, 200, {0, 0, 100, 100}, true, {0, 0, 25, 100}},
      {"too wide only", 120, 10, {0, 0, 100, 100}, true, {0, 0, 100, 8}},
      {"too tall only", 10, 120, {0, 0, 100, 100}, true, {0, 0, 8, 100}},
      {"fraction truncated", 100, 33, {0, 0, 50, 50}, true, {0, 0, 50, 16}},
      {"same proportions fill the box", 200, 100, {0, 0, 100, 50}, true, {0, 0, 100, 50}},
      // 90 * (7 / 10.0) is 62.999... in doubles; the exact result is 63.
      {"no float rounding", 90, 10, {0, 0, 80, 7}, true, {0, 0, 63, 7}},
      {"products beyond 32 bits", 100000, 100000, {0, 0, 30000, 20000}, true, {0, 0, 20000, 20000}},
      {"not proportional keeps natural size", 152, 219, {5, 7, 41, 57}, false, {5, 7, 152, 219}},
      {"not proportional smaller picture", 10, 20, {1, 2, 41, 57}, false, {1, 2, 10, 20}},
      {"box without room", 152, 219, {5, 7, 0, 0}, true, {5, 7, 0, 0}},
      {"empty picture", 0, 0, {5, 7, 0, 0}, true, {5, 7, 0, 0}},
  };
  for (const PictureRectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect got = PictureRect(c.pw, c.ph, c.box, c.proportional);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

// A 4 x 3 picture in which every pixel has its own colour, encoding its coordinates.
QImage NumberedPicture(QImage::Format format) {
  QImage image(4, 3, format);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(10 * x, 10 * y, 77));
  }
  return image;
}

// One target size for the 4 x 3 source. source_columns needs w entries and source_rows needs h,
// because the test indexes them by destination pixel.
struct ScaleCase {
  const char* name;
  int w;
  int h;
  std::vector<int> source_columns;  // the source column each destination column shows
  std::vector<int> source_rows;
};

// Destination column x shows source column floor(x * 4 / w), and rows follow the same rule with 3.
// For seven columns, x = 3 gives 12 / 7 = 1.71, so column 1; for five rows, y = 4 gives 12 / 5 =
// 2.4, so row 2. Rounding to the nearest number would pick column 2 in the first example.
TEST(ScaleNearestTest, DestinationPixelTakesFlooredProportionalSourcePixel) {
  const ScaleCase cases[] = {
      {"same size", 4, 3, {0, 1, 2, 3}, {0, 1, 2}},
      {"fewer columns, more rows", 3, 5, {0, 1, 2}, {0, 0, 1, 1, 2}},
      {"more columns, fewer rows", 7, 2, {0, 0, 1, 1, 2, 2, 3}, {0, 1}},
      {"half width, one row", 2, 1, {0, 2}, {0}},
      {"one column, double height", 1, 6, {0}, {0, 0, 1, 1, 2, 2}},
  };
  const QImage source = NumberedPicture(QImage::Format_RGB32);
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage scaled = ScaleNearest(source, c.w, c.h);
    // A fatal check, since the loops below read pixels up to c.w and c.h and would leave the image
    // if it were smaller.
    ASSERT_EQ(scaled.size(), QSize(c.w, c.h));
    EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        EXPECT_EQ(scaled.pixel(x, y), source.pixel(c.source_columns[x], c.source_rows[y]))
            << "at " << x << ", " << y;
      }
    }
  }
}

// Doubling a 2 x 2 image repeats each pixel in a 2 x 2 block, hence x / 2 and y / 2 below. The
// alphas 0, 128 and 255 must come through unchanged, as must the colour under alpha 0;
// Format_ARGB32 is not premultiplied, so it can hold that colour.
TEST(ScaleNearestTest, KeepsFormatAndAlpha) {
  QImage source(2, 2, QImage::Format_ARGB32);
  source.setPixel(0, 0, qRgba(1, 2, 3, 0));
  source.setPixel(1, 0, qRgba(4, 5, 6, 255));
  source.setPixel(0, 1, qRgba(7, 8, 9, 128));
  source.setPixel(1, 1, qRgba(10, 11, 12, 255));
  const QImage scaled = ScaleNearest(source, 4, 4);
  ASSERT_EQ(scaled.format(), QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(scaled.pixel(x, y), source.pixel(x / 2, y / 2)) << "at " << x << ", " << y;
    }
  }
}

// The key is read at (0, 2) and also occurs at (1, 1) and (2, 0), so pixels away from the corner
// must be cleared too. near_key differs from it by one step of blue and has to stay opaque, which
// rules out a comparison with tolerance.
TEST(WithTransparentColourTest, BottomLeftColourBecomesTransparentEverythingElseOpaque) {
  const QRgb key = qRgb(10, 120, 200);
  const QRgb near_key = qRgb(10, 120, 201);
  const QRgb white = qRgb(255, 255, 255);
  const QRgb other = qRgb(90, 40, 0);
  // Top-left and bottom-right are not the key colour, so picking either corner shows.
  const QRgb rows[3][3] = {
      {white, other, key},
      {near_key, key, white},
      {key, white, other},
  };
  QImage source(3, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) source.setPixel(x, y, rows[y][x]);
  }
  const QImage masked = WithTransparentColour(source);
  ASSERT_EQ(masked.format(), QImage::Format_ARGB32);
  ASSERT_EQ(masked.size(), source.size());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
      const QRgb pixel = masked.pixel(x, y);
      // For a key pixel only the alpha matters; the colour left under it is not fixed by this
      // test. Any other pixel must match completely, with alpha 255.
      if (rows[y][x] == key) {
        EXPECT_EQ(qAlpha(pixel), 0);
      } else {
        EXPECT_EQ(pixel, rows[y][x] | 0xFF000000u);
      }
    }
  }
}

// With a single row, (0, 0) is the bottom-left pixel and sets the key. The neighbour has alpha 40:
// with another colour it must come out as alpha 255, and with the key's red, green and blue it
// must come out as alpha 0. A comparison of whole ARGB values would miss the second match.
TEST(WithTransparentColourTest, ComparesColourWithoutAlphaAndMakesOtherPixelsOpaque) {
  QImage source(2, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, qRgba(30, 60, 90, 255));
  source.setPixel(1, 0, qRgba(200, 100, 50, 40));
  QImage half_transparent_key = source.copy();
  half_transparent_key.setPixel(1, 0, qRgba(30, 60, 90, 40));

  const QImage masked = WithTransparentColour(source);
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
  EXPECT_EQ(masked.pixel(1, 0), qRgba(200, 100, 50, 255));
  EXPECT_EQ(qAlpha(WithTransparentColour(half_transparent_key).pixel(1, 0)), 0);
}

// The colour of the picture beneath at (x, y), different at every pixel.
QRgb UnderColour(int x, int y) { return qRgb(x * 10, y * 20, 100); }

// Blue sits at (0, 0), (3, 0), (2, 2) and the bottom-left (0, 3), so the keyed picture has four
// holes. The same file is drawn at natural size with holes, at half size with holes, and solid,
// all over one backdrop that shows through wherever a pixel is left out.
TEST(PictureForm, BitmapKeyColourIsItsUnscaledBottomLeftPixelWhateverTheColour) {
  const QRgb B = qRgb(0, 0, 255);  // the bottom-left colour
  const QRgb W = qRgb(255, 255, 255);
  const QRgb R = qRgb(200, 0, 0);
  const QRgb G = qRgb(0, 160, 0);
  const QRgb rows[4][4] = {{B, W, R, B}, {G, W, G, R}, {R, W, B, W}, {B, R, W, G}};
  QImage picture(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) picture.setPixel(x, y, rows[y][x]);
  }
  // The backdrop covers the whole client area. Its blue channel is 100 throughout while the
  // picture's colours have 0 or 255 there, so a hole can't be mistaken for a drawn pixel. At 24 x
  // 10 the red and green values reach 230 and 180, so neither wraps.
  QImage under(24, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 24; ++x) under.setPixel(x, y, UnderColour(x, y));
  }
  const char* description = R"(object Test: TTestForm
  BorderStyle = bsSingle
  ClientWidth = 24
  ClientHeight = 10
  object Under: TImage
    Width = 24
    Height = 10
    Picture.Data = TBitmap 'under.bmp'
  end
  object Natural: TImage
    Left = 2
    Top = 2
    Width = 4
    Height = 4
    Picture.Data = TBitmap 'picture.bmp'
    Transparent = True
  end
  object Halved: TImage
    Left = 10
    Top = 2
    Width = 2
    Height = 2
    Picture.Data = TBitmap 'picture.bmp'
    Proportional = True
    Transparent = True
  end
  object Solid: TImage
    Left = 16
    Top = 2
    Width = 4
    Height = 4
    Picture.Data = TBitmap 'picture.bmp'
  end
end
)";
  TTestForm form(nullptr);
  // The names in this list have to match the quoted names in the Picture.Data lines of the
  // description.
  ReadFormDescription(
      form, description, "test.txt",
      PicturesOf({{"under.bmp", BitmapFile(under)}, {"picture.bmp", BitmapFile(picture)}}));
  form.Show();
  const QImage shown = Grab(form);
  // The grab has exactly the client size, so the Left and Top of each image are also its pixel
  // position in the grab.
  ASSERT_EQ(shown.size(), QSize(24, 10));

  QImage natural(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y) {
    // A blue pixel is replaced by the backdrop at form coordinates, offset by the control's Left
    // and Top of 2. The hole at (2, 2), for instance, shows UnderColour(4, 4).
    for (int x = 0; x < 4; ++x)
      natural.setPixel(x, y, rows[y][x] == B ? UnderColour(2 + x, 2 + y) : rows[y][x]);
  }
  ExpectShows(shown, {2, 2}, natural);
  // Halved takes source pixels (0, 0), (2, 0), (0, 2), (2, 2). Its own bottom-left is red, but
  // the key stays the picture's blue.
  QImage halved(2, 2, QImage::Format_RGB32);
  // Both blue source pixels, (0, 0) and (2, 2), land on the diagonal and let the backdrop through
  // at (10, 2) and (11, 3). Taking the key after scaling would clear the two red pixels instead.
  halved.setPixel(0, 0, UnderColour(10, 2));
  halved.setPixel(1, 0, R);
  halved.setPixel(0, 1, R);
  halved.setPixel(1, 1, UnderColour(11, 3));
  ExpectShows(shown, {10, 2}, halved);
  // Without Transparent the blue pixels are drawn as they are, so the expected image is the source
  // itself.
  ExpectShows(shown, {16, 2}, picture);
}

}  // namespace
