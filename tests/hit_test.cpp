// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Hits: a click on an up target takes it down and counts; anything else costs nothing. A
// target takes clicks anywhere in its box, see-through or not, unless a label lies over it, and
// clicks that come close together count one by one.

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWindow>

#include <climits>
#include <stdexcept>
#include <string>

#include "game/game_rules.h"
// Internal: the controls' boxes in Qt's terms, converted as the platform converts them.
#include "platform/ground/qt_convert_internal.h"
#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/target_drawing.h"

namespace {

// Brings target `slot` up as a tick would; fails the calling test where it stays down.
void BringUp(const GameWindow& game, int slot) {
  ArrangeNextTick(slot, (slot + 1) % 5);
  game.Tick();
  ASSERT_TRUE(game.TargetUp(slot));
}

TEST(Hit, FirstHitReadsOneAndTenthReadsTen) {
  GameWindow game;
  game.PressStart();
  for (int hit = 1; hit <= 10; ++hit) {
    const int slot = hit % 5;
    ASSERT_NO_FATAL_FAILURE(BringUp(game, slot));
    game.ClickTarget(slot);
    EXPECT_FALSE(game.TargetUp(slot));
    EXPECT_EQ(game.form().Label1->Caption(), std::to_string(hit));
  }
  EXPECT_EQ(Score, 10);
  EXPECT_TRUE(TakeReportedErrors().empty());
}

TEST(Hit, EachTargetCountsOnlyForItself) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.PressStart();
    for (int other = 0; other < 5; ++other) game.Target(other)->SetVisible(true);
    game.ClickTarget(slot);
    for (int other = 0; other < 5; ++other) EXPECT_EQ(game.TargetUp(other), other != slot);
    EXPECT_EQ(game.form().Label1->Caption(), "1");
  }
}

TEST(Hit, SecondQuickClickLandsOnTheBackground) {
  GameWindow game;
  game.PressStart();
  ASSERT_NO_FATAL_FAILURE(BringUp(game, 2));
  game.ClickTarget(2);
  game.ClickTarget(2);
  EXPECT_EQ(Score, 1);
  EXPECT_EQ(game.form().Label1->Caption(), "1");
}

// Press and release pairs that come as a window system delivers them, a millisecond apart: every
// pair is a hit, on another target each time, and also twice running on the same one brought
// back up, where Qt takes the second press for a double click.
TEST(Hit, ClicksAMillisecondApartAllHit) {
  const struct {
    const char* order;
    int (*slot)(int pair);
  } orders[] = {
      {"each on another target", [](int pair) { return (pair * 2) % 5; }},        // 0 2 4 1 3 0 ...
      {"twice running on each target", [](int pair) { return (pair / 2) % 5; }},  // 0 0 1 1 ...
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.order);
    GameWindow game;
    game.PressStart();
    QWindow* window = game.form().Handle()->windowHandle();
    ASSERT_NE(window, nullptr);
    ulong timestamp = 1000000;
    const auto send = [&](const QPoint& at, Qt::MouseButtons buttons, QEvent::Type type) {
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
          window, timestamp++, QPointF(at), QPointF(window->mapToGlobal(at)), buttons,
          Qt::LeftButton, type);
    };
    for (int pair = 0; pair < 10; ++pair) {
      SCOPED_TRACE(pair);
      const int slot = order.slot(pair);
      game.Target(slot)->SetVisible(true);
      const TImage* target = game.Target(slot);
      const QPoint middle(target->Left() + target->Width() / 2,
                          target->Top() + target->Height() / 2);
      send(middle, Qt::LeftButton, QEvent::MouseButtonPress);
      send(middle, Qt::NoButton, QEvent::MouseButtonRelease);
      EXPECT_FALSE(game.TargetUp(slot));
      EXPECT_EQ(Score, pair + 1);
    }
    EXPECT_EQ(game.form().Label1->Caption(), "10");
    EXPECT_TRUE(TakeReportedErrors().empty());
  }
}

TEST(Hit, ClicksOnHiddenTargetsBackgroundAndLabelsDoNothing) {
  GameWindow game;
  game.PressStart();
  game.ClickTarget(0);     // hidden target
  game.ClickAt(120, 20);   // background
  game.ClickAt(330, 270);  // score label
  game.ClickAt(2, 315);    // speed caption
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(game.form().Label1->Caption(), "");
}

TEST(Hit, PressOnTargetReleasedElsewhereIsNoHit) {
  GameWindow game;
  game.PressStart();
  ASSERT_NO_FATAL_FAILURE(BringUp(game, 0));
  const TImage* target = game.Target(0);
  QTest::mousePress(game.form().Handle(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(target->Left() + 5, target->Top() + 5));
  QTest::mouseRelease(game.form().Handle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(target->Left() - 20, target->Top() + 5));
  EXPECT_TRUE(game.TargetUp(0));
  EXPECT_EQ(Score, 0);
}

TEST(Hit, TargetTakenDownWhileButtonIsHeldIsNoHit) {
  GameWindow game;
  game.PressStart();
  ASSERT_NO_FATAL_FAILURE(BringUp(game, 0));
  const QPoint inside(game.Target(0)->Left() + 5, game.Target(0)->Top() + 5);
  QTest::mousePress(game.form().Handle(), Qt::LeftButton, Qt::NoModifier, inside);
  ArrangeNextTick(1, 0);
  game.Tick();
  QTest::mouseRelease(game.form().Handle(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(Score, 0);
}

TEST(Hit, ScoreWrapsAtTheTopOfItsRangeInsteadOfOverflowing) {
  GameWindow game;
  game.PressStart();
  Score = INT_MAX;
  ASSERT_NO_FATAL_FAILURE(BringUp(game, 3));
  game.ClickTarget(3);
  EXPECT_EQ(Score, INT_MIN);
  EXPECT_EQ(game.form().Label1->Caption(), "-2147483648");
}

// The first point of a target's drawing in `box`, scanning from the centre row down, that is
// see-through (or drawn).
QPoint TargetPoint(const TRect& box, bool see_through) {
  const QSize drawing = TargetDrawingSize(box);
  for (int y = box.height / 2; y < drawing.height(); ++y) {
    for (int x = 0; x < drawing.width(); ++x) {
      if (TargetTransparentAt(box, x, y) == see_through) return {x, y};
    }
  }
  throw std::logic_error("no such point");
}

struct ClickCase {
  const char* name;
  QPoint at;  // from the box's top-left
  bool hit;
};

TEST(Clicks, TargetTakesClicksAnywhereInItsBoxAndNowhereElse) {
  // The points lie in or around the box of target slot 2, whose size the description sets.
  const TRect box = GameWindow().Target(2)->BoundsRect();
  const int right = box.width - 1;
  const int bottom = box.height - 1;
  const int strip = TargetDrawingSize(box).width();
  ASSERT_LT(strip, right);
  const ClickCase cases[] = {
      {"see-through pixel", TargetPoint(box, true), true},
      {"drawn pixel", TargetPoint(box, false), true},
      {"strip, first column", {strip, 30}, true},
      {"strip, last column", {right, 30}, true},
      {"top-left corner", {0, 0}, true},
      {"bottom-right corner", {right, bottom}, true},
      {"left of the box", {-1, 30}, false},
      {"right of the box", {right + 1, 30}, false},
      {"above the box", {20, -1}, false},
      {"below the box", {20, bottom + 1}, false},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWindow game;
    TImage* target = game.Target(2);
    target->SetVisible(true);
    game.ClickAt(target->Left() + c.at.x(), target->Top() + c.at.y());
    EXPECT_EQ(Score, c.hit ? 1 : 0);
    EXPECT_EQ(target->Visible(), !c.hit);
    EXPECT_EQ(game.form().Label1->Caption(), c.hit ? "1" : "");
  }
  EXPECT_TRUE(TakeReportedErrors().empty());
}

TEST(Clicks, TitleOverTheFirstTargetTakesItsClicksUntilHidden) {
  GameWindow game;
  TImage* target = game.form().Image1;
  const QRect overlap = ToQRect(game.form().Label2->BoundsRect()) & ToQRect(target->BoundsRect());
  ASSERT_FALSE(overlap.isEmpty());
  target->SetVisible(true);
  // The title was created later, so it lies on top; it has no handler.
  game.ClickAt(overlap.center().x(), overlap.center().y());
  EXPECT_EQ(Score, 0);
  EXPECT_TRUE(target->Visible());
  // A hidden title takes no clicks: the same point now hits the target.
  game.form().Label2->SetVisible(false);
  game.ClickAt(overlap.center().x(), overlap.center().y());
  EXPECT_EQ(Score, 1);
  EXPECT_FALSE(target->Visible());
}

}  // namespace
