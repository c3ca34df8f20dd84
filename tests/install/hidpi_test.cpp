// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The window on a display with more device pixels than logical ones (QT_SCALE_FACTOR=1.25, 1.5
// or 2, as a HiDPI desktop sets it): the layout keeps its logical size; the pictures are drawn
// at the device's resolution, the targets from their full picture with the same transparency,
// the background without uneven doubled rows; and every device pixel of a target's box takes
// the click, its last column and row included.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game_rules.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

// The device pixel ratio the test runs at.
double Ratio(const GameWindow& game) { return game.form().Handle()->devicePixelRatioF(); }

// What the window shows now, in device pixels: the window painted as it paints itself on
// its screen. (The offscreen platform's screen grab cuts its backing store to the logical size,
// so it cannot show a scaled window whole.)
QImage Grab(const TForm& form) {
  return form.Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The device pixel a logical edge falls to, as Qt rounds a rectangle's edges (to the pixel
// whose centre follows it): the device pixels of a logical span [a, b) are Edge(a) .. Edge(b) - 1.
int Edge(double logical, double ratio) {
  return static_cast<int>(std::floor(logical * ratio + 0.5));
}

QRect DeviceBox(const TRect& box, double ratio) {
  const int left = Edge(box.left, ratio);
  const int top = Edge(box.top, ratio);
  return QRect(left, top, Edge(box.left + box.width, ratio) - left,
               Edge(box.top + box.height, ratio) - top);
}

std::string Describe(const char* what, int x, int y, QRgb got, QRgb expected) {
  char text[128];
  std::snprintf(text, sizeof text, "%s at device (%d, %d) is %08x, expected %08x", what, x, y, got,
                expected);
  return text;
}

TEST(HiDpi, WindowKeepsItsLayoutInLogicalPixels) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  ASSERT_GT(Ratio(game), 1.0) << "run with QT_SCALE_FACTOR above 1";
  EXPECT_EQ(window->size(), QSize(352, 325));
  EXPECT_EQ(game.form().Button1->Handle()->geometry(), QRect(0, 288, 75, 25));
  EXPECT_EQ(Grab(game.form()).size(), QSize(Edge(352, Ratio(game)), Edge(325, Ratio(game))));
}

// Each device pixel of the background shows its own place of the picture: within the colours
// of the four picture pixels around that place (as the picture at a whole ratio, each pixel a
// block, and smoothly enlarged at a fractional one both are). And no device row or column
// repeats the one before it where the picture's rows differ: at a fractional ratio, a doubling
// of every few rows would.
TEST(HiDpi, BackgroundIsDrawnAtTheDevicesResolutionWithoutDoubledRows) {
  GameWindow game;
  const double ratio = Ratio(game);
  const QImage& picture = Background();
  ASSERT_EQ(picture.size(), QSize(352, 288));
  // The title lies over the background before Start.
  game.form().Label2->SetVisible(false);
  const QImage shown = Grab(game.form());
  const QRect area = DeviceBox({0, 0, 352, 288}, ratio);
  ASSERT_TRUE(shown.rect().contains(area));
  int misplaced = 0;
  std::string first;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const double sx = (x + 0.5) / ratio - 0.5;
      const double sy = (y + 0.5) / ratio - 0.5;
      const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, picture.width() - 1);
      const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, picture.height() - 1);
      const int x1 = std::min(x0 + 1, picture.width() - 1);
      const int y1 = std::min(y0 + 1, picture.height() - 1);
      const QRgb around[] = {picture.pixel(x0, y0), picture.pixel(x1, y0), picture.pixel(x0, y1),
                             picture.pixel(x1, y1)};
      const QRgb got = shown.pixel(x, y);
      bool within = true;
      for (const int shift : {16, 8, 0}) {
        const auto channel = [shift](QRgb pixel) {
          return static_cast<int>((pixel >> shift) & 0xff);
        };
        int low = 255;
        int high = 0;
        for (QRgb pixel : around) {
          low = std::min(low, channel(pixel));
          high = std::max(high, channel(pixel));
        }
        // Rounding of the interpolation.
        within = within && channel(got) >= low - 1 && channel(got) <= high + 1;
      }
      if (within) continue;
      if (misplaced++ == 0) first = Describe("pixel", x, y, got, around[0]);
    }
  }
  EXPECT_EQ(misplaced, 0) << "first: " << first;

  const auto rows_repeated = [](const QImage& image, const QRect& rows) {
    int repeated = 0;
    for (int y = rows.top() + 1; y <= rows.bottom(); ++y) {
      const QImage row = image.copy(rows.left(), y, rows.width(), 1);
      if (row == image.copy(rows.left(), y - 1, rows.width(), 1)) ++repeated;
    }
    return repeated;
  };
  const int picture_rows = rows_repeated(picture, picture.rect());
  const QImage turned = shown.transformed(QTransform().rotate(90));
  const QImage picture_turned = picture.transformed(QTransform().rotate(90));
  const int picture_columns = rows_repeated(picture_turned, picture_turned.rect());
  // At a whole ratio every picture row is repeated ratio - 1 times; otherwise none should be.
  const double whole = std::round(ratio);
  const bool whole_ratio = std::abs(ratio - whole) < 1e-9;
  const int allowed_rows =
      whole_ratio ? static_cast<int>((picture.height() * (whole - 1)) + picture_rows * whole)
                  : static_cast<int>(std::ceil(picture_rows * ratio));
  const int allowed_columns =
      whole_ratio ? static_cast<int>((picture.width() * (whole - 1)) + picture_columns * whole)
                  : static_cast<int>(std::ceil(picture_columns * ratio));
  EXPECT_LE(rows_repeated(shown, area), allowed_rows);
  const QRect turned_area(turned.width() - 1 - area.bottom(), area.left(), area.height(),
                          area.width());
  EXPECT_LE(rows_repeated(turned, turned_area), allowed_columns);
}

// The title's text is laid out in logical pixels but drawn at the device's: its edges fall
// inside logical pixels, whose device pixels a drawing made at the logical size and enlarged
// would give one colour.
TEST(HiDpi, TextIsDrawnAtTheDevicesResolution) {
  GameWindow game;
  const double ratio = Ratio(game);
  const QImage shown = Grab(game.form());
  const TRect title = game.form().Label2->BoundsRect();
  int text_pixels = 0;
  int split = 0;
  for (int y = title.top; y < title.top + title.height; ++y) {
    for (int x = title.left; x < title.left + title.width; ++x) {
      const QRect device(QPoint(Edge(x, ratio), Edge(y, ratio)),
                         QPoint(Edge(x + 1, ratio) - 1, Edge(y + 1, ratio) - 1));
      bool red = false;
      bool one_colour = true;
      for (int dy = device.top(); dy <= device.bottom(); ++dy) {
        for (int dx = device.left(); dx <= device.right(); ++dx) {
          red = red || Opaque(shown.pixel(dx, dy)) == qRgb(255, 0, 0);
          one_colour = one_colour && shown.pixel(dx, dy) == shown.pixel(device.topLeft());
        }
      }
      if (!red) continue;
      ++text_pixels;
      if (!one_colour) ++split;
    }
  }
  ASSERT_GT(text_pixels, 50) << "no red title drawn";
  EXPECT_GT(split, text_pixels / 10) << split << " of " << text_pixels << " pixels split";
}

// How many in a thousand of the 2 x 2 blocks of the figure in `picture` (those without its
// bottom-left colour) are of one colour.
int UniformBlocksPerThousand(const QImage& picture) {
  const QRgb key = picture.pixel(0, picture.height() - 1);
  int blocks = 0;
  int uniform = 0;
  for (int y = 0; y + 1 < picture.height(); y += 2) {
    for (int x = 0; x + 1 < picture.width(); x += 2) {
      const QRgb block[] = {picture.pixel(x, y), picture.pixel(x + 1, y), picture.pixel(x, y + 1),
                            picture.pixel(x + 1, y + 1)};
      if (std::find(std::begin(block), std::end(block), key) != std::end(block)) continue;
      ++blocks;
      if (std::count(std::begin(block), std::end(block), block[0]) == 4) ++uniform;
    }
  }
  return blocks == 0 ? 1000 : uniform * 1000 / blocks;
}

// A target shows its full 152 x 219 picture resampled to its drawing's device size (nearest
// pixel, as at 96 dpi), the pixels of its bottom-left colour leaving the background, and
// nothing else of its box changed. At a ratio of 2 it is no doubled 39 x 57 drawing: well under
// half of its 2 x 2 device blocks are uniform.
TEST(HiDpi, ShownTargetIsDrawnFromItsFullPictureAtTheDeviceSize) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    const double ratio = Ratio(game);
    game.form().Label2->SetVisible(false);
    TImage* target = game.Target(slot);
    const QImage before = Grab(game.form());
    target->SetVisible(true);
    const QImage shown = Grab(game.form());
    const TRect box = target->BoundsRect();
    const QRect device_box = DeviceBox(box, ratio);
    const QRect drawing = DeviceBox({box.left, box.top, 39, 57}, ratio);
    const QImage& picture = TargetPicture();
    const QRgb key = Opaque(picture.pixel(0, picture.height() - 1));
    int wrong = 0;
    int drawn = 0;
    std::string first;
    for (int y = device_box.top(); y <= device_box.bottom(); ++y) {
      for (int x = device_box.left(); x <= device_box.right(); ++x) {
        QRgb expected = Opaque(before.pixel(x, y));
        if (drawing.contains(x, y)) {
          const QRgb source =
              Opaque(picture.pixel((x - drawing.left()) * picture.width() / drawing.width(),
                                   (y - drawing.top()) * picture.height() / drawing.height()));
          if (source != key) {
            expected = source;
            ++drawn;
          }
        }
        const QRgb got = Opaque(shown.pixel(x, y));
        if (got != expected && wrong++ == 0) first = Describe("target", x, y, got, expected);
      }
    }
    EXPECT_EQ(wrong, 0) << "first: " << first;
    EXPECT_GT(drawn, drawing.width() * drawing.height() / 4) << "hardly any of the figure drawn";
    if (std::abs(ratio - 2.0) < 1e-9) {
      int blocks = 0;
      int uniform = 0;
      // The blocks of the figure alone: the background seen through the rest is doubled.
      const auto figure = [&](int x, int y) { return shown.pixel(x, y) != before.pixel(x, y); };
      for (int y = drawing.top(); y + 1 <= drawing.bottom(); y += 2) {
        for (int x = drawing.left(); x + 1 <= drawing.right(); x += 2) {
          if (!figure(x, y) || !figure(x + 1, y) || !figure(x, y + 1) || !figure(x + 1, y + 1)) {
            continue;
          }
          const QRgb corner = shown.pixel(x, y);
          ++blocks;
          if (shown.pixel(x + 1, y) == corner && shown.pixel(x, y + 1) == corner &&
              shown.pixel(x + 1, y + 1) == corner) {
            ++uniform;
          }
        }
      }
      // The picture's own flat colours make many of its blocks uniform; a doubled drawing makes
      // them all so.
      EXPECT_LE(uniform * 1000 / blocks, UniformBlocksPerThousand(picture))
          << uniform << " of the figure's " << blocks << " 2 x 2 blocks are uniform";
    }
  }
}

// A left click at a device pixel, as the windowing system hands it over: at its logical
// position, which has a fraction.
void ClickAtDevicePixel(const GameWindow& game, int x, int y) {
  QWidget* window = game.form().Handle();
  const QPointF at(x / Ratio(game), y / Ratio(game));
  const QPointF global = window->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(window, &release);
}

TEST(HiDpi, EveryDevicePixelOfATargetsBoxTakesTheClickAndNoneBeyond) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.PressStart();
    TImage* target = game.Target(slot);
    const QRect box = DeviceBox(target->BoundsRect(), Ratio(game));
    const struct {
      const char* name;
      QPoint at;
      bool hit;
    } clicks[] = {
        {"left of the first column", {box.left() - 1, box.center().y()}, false},
        {"right of the last column", {box.right() + 1, box.center().y()}, false},
        {"above the first row", {box.center().x(), box.top() - 1}, false},
        {"below the last row", {box.center().x(), box.bottom() + 1}, false},
        {"first column", {box.left(), box.center().y()}, true},
        {"last column", {box.right(), box.center().y()}, true},
        {"first row", {box.center().x(), box.top()}, true},
        {"last row", {box.center().x(), box.bottom()}, true},
        {"last corner", box.bottomRight(), true},
    };
    int score = 0;
    for (const auto& click : clicks) {
      SCOPED_TRACE(click.name);
      target->SetVisible(true);
      ClickAtDevicePixel(game, click.at.x(), click.at.y());
      if (click.hit) ++score;
      EXPECT_EQ(game.TargetUp(slot), !click.hit);
      EXPECT_EQ(Score, score);
    }
    EXPECT_TRUE(TakeReportedErrors().empty());
  }
}

}  // namespace
