// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Pressing Start: the title goes, the ticks begin one period later, nothing else changes.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "game/game_rules.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

TEST(Start, BeforeStartNothingRuns) {
  GameWindow game;
  EXPECT_TRUE(game.form().Label2->Visible());
  EXPECT_FALSE(game.form().Timer1->Enabled());
  EXPECT_EQ(game.form().Timer1->RemainingTime(), -1);
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(game.TargetUp(slot)) << slot;
  EXPECT_EQ(game.form().Label1->Caption(), "");
  EXPECT_TRUE(TakeReportedErrors().empty());
}

TEST(Start, StartHidesTitleAndStartsTicksOnePeriodLater) {
  GameWindow game;
  game.PressStart();
  EXPECT_FALSE(game.form().Label2->Visible());
  EXPECT_TRUE(game.form().Timer1->Enabled());
  EXPECT_GT(game.form().Timer1->RemainingTime(), 900);
  // No target comes up at once, and the score is left alone.
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(game.TargetUp(slot)) << slot;
  EXPECT_EQ(game.form().Label1->Caption(), "");
}

TEST(Start, StartTwiceKeepsTickPhase) {
  GameWindow game;
  game.PressStart();
  TTimer* timer = game.form().Timer1;
  // Let part of the period pass, then press again: the tick must not be put off.
  ASSERT_TRUE(QTest::qWaitFor([timer] { return timer->RemainingTime() < 900; }, 3000));
  game.PressStart();
  EXPECT_LT(timer->RemainingTime(), 900);
  EXPECT_TRUE(timer->Enabled());
}

TEST(Start, StartAgainKeepsTheScore) {
  GameWindow game;
  game.PressStart();
  ArrangeNextTick(0, 1);
  game.Tick();
  game.ClickTarget(0);
  ASSERT_EQ(game.form().Label1->Caption(), "1");
  game.PressStart();
  EXPECT_EQ(Score, 1);
  EXPECT_EQ(game.form().Label1->Caption(), "1");
}

TEST(Start, SpaceOrEnterPressesStartWhenTheWindowOpens) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    GameWindow game;
    QWidget* focused = game.form().Handle()->focusWidget();
    ASSERT_EQ(focused, game.form().Button1->Handle());
    QTest::keyClick(focused, key);
    EXPECT_TRUE(game.form().Timer1->Enabled());
    EXPECT_FALSE(game.form().Label2->Visible());
  }
}

}  // namespace
