// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Hits: a click on an up target takes it down and counts; anything else costs nothing.

#include <gtest/gtest.h>

#include <QTest>

#include <climits>
#include <string>

#include "game/game_rules.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

// Brings target `slot` up as a tick would.
void BringUp(const GameWindow& game, int slot) {
  ClockReadingFor(slot, (slot + 1) % 5);
  game.Tick();
  ASSERT_TRUE(game.TargetUp(slot));
}

TEST(Hit, FirstHitReadsOneAndTenthReadsTen) {
  GameWindow game;
  game.PressStart();
  for (int hit = 1; hit <= 10; ++hit) {
    const int slot = hit % 5;
    BringUp(game, slot);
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
  BringUp(game, 2);
  game.ClickTarget(2);
  game.ClickTarget(2);
  EXPECT_EQ(Score, 1);
  EXPECT_EQ(game.form().Label1->Caption(), "1");
}

TEST(Hit, ClicksOnHiddenTargetsBackgroundAndLabelsDoNothing) {
  GameWindow game;
  game.PressStart();
  game.ClickTarget(0);                // hidden target
  game.ClickAt(120, 20);              // background
  game.ClickAt(330, 270);             // score label
  game.ClickAt(2, 315);               // speed caption
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(game.form().Label1->Caption(), "");
}

TEST(Hit, PressOnTargetReleasedElsewhereIsNoHit) {
  GameWindow game;
  game.PressStart();
  BringUp(game, 0);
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
  BringUp(game, 0);
  const QPoint inside(game.Target(0)->Left() + 5, game.Target(0)->Top() + 5);
  QTest::mousePress(game.form().Handle(), Qt::LeftButton, Qt::NoModifier, inside);
  ClockReadingFor(1, 0);
  game.Tick();
  QTest::mouseRelease(game.form().Handle(), Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(Score, 0);
}

TEST(Hit, ScoreWrapsAtTheTopOfItsRangeInsteadOfOverflowing) {
  GameWindow game;
  game.PressStart();
  Score = INT_MAX;
  BringUp(game, 3);
  game.ClickTarget(3);
  EXPECT_EQ(Score, INT_MIN);
  EXPECT_EQ(game.form().Label1->Caption(), "-2147483648");
}

}  // namespace
