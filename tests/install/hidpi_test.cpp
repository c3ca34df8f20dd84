// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The window on a display that doubles every pixel (QT_SCALE_FACTOR=2, as a HiDPI desktop
// sets it): the layout keeps its logical size, every picture pixel becomes a 2 x 2 block of
// device pixels, and clicks, given in logical coordinates, land where the player sees them.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_rules.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/target_drawing.h"

namespace {

constexpr int kScale = 2;

// What the window shows now, in device pixels: the window painted as it paints itself on
// its screen. (The offscreen platform's screen grab cuts its backing store to the logical size,
// so it cannot show a scaled window whole.)
QImage Grab(const TForm& form) {
  const QPixmap pixmap = form.Handle()->grab();
  EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Expects `device` to show `logical` doubled, with the logical top-left at `at`: each logical
// pixel as a 2 x 2 block of its colour.
void ExpectShowsDoubled(const QImage& device, QPoint at, const QImage& logical) {
  int wrong = 0;
  std::string first;
  for (int y = 0; y < logical.height(); ++y) {
    for (int x = 0; x < logical.width(); ++x) {
      const QRgb expected = Opaque(logical.pixel(x, y));
      for (int dy = 0; dy < kScale; ++dy) {
        for (int dx = 0; dx < kScale; ++dx) {
          const int gx = (at.x() + x) * kScale + dx;
          const int gy = (at.y() + y) * kScale + dy;
          const QRgb got = Opaque(device.pixel(gx, gy));
          if (got == expected) continue;
          if (wrong++ == 0) {
            char text[112];
            std::snprintf(text, sizeof text, "device (%d, %d) is %08x, expected %08x", gx, gy, got,
                          expected);
            first = text;
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

TEST(HiDpi, WindowKeepsItsLayoutAndHasTwiceTheDevicePixels) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  ASSERT_EQ(window->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
  EXPECT_EQ(window->size(), QSize(352, 325));
  EXPECT_EQ(game.form().Button1->Handle()->geometry(), QRect(0, 288, 75, 25));
  EXPECT_EQ(Grab(game.form()).size(), QSize(704, 650));
}

TEST(HiDpi, BackgroundPixelsAreTwoByTwoBlocks) {
  GameWindow game;
  ASSERT_EQ(Background().size(), QSize(352, 288));
  // The title lies over the background before Start.
  game.form().Label2->SetVisible(false);
  const QImage shown = Grab(game.form());
  ASSERT_EQ(shown.size(), QSize(704, 650));
  ExpectShowsDoubled(shown, {0, 0}, Background());
}

TEST(HiDpi, ShownTargetIsItsScaledPictureDoubled) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.form().Label2->SetVisible(false);
    TImage* target = game.Target(slot);
    target->SetVisible(true);
    const QImage shown = Grab(game.form());
    ASSERT_EQ(shown.size(), QSize(704, 650));
    ExpectShowsDoubled(shown, {target->Left(), target->Top()},
                       ExpectedTargetBox(target->BoundsRect()));
  }
}

TEST(HiDpi, ClicksInLogicalCoordinatesHitTheTargetsBoxAndOnlyIt) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.PressStart();
    TImage* target = game.Target(slot);
    target->SetVisible(true);
    const TRect box = target->BoundsRect();
    // Just outside the box's right and bottom edges: a miss.
    game.ClickAt(box.left + box.width, box.top + box.height / 2);
    game.ClickAt(box.left + box.width / 2, box.top + box.height);
    EXPECT_TRUE(game.TargetUp(slot));
    EXPECT_EQ(Score, 0);
    // The box's last pixel, far from where a doubled position would land: a hit.
    game.ClickAt(box.left + box.width - 1, box.top + box.height - 1);
    EXPECT_FALSE(game.TargetUp(slot));
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(game.form().Label1->Caption(), "1");
    EXPECT_TRUE(TakeReportedErrors().empty());
  }
}

}  // namespace
