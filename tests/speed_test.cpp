// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The speed slider sets the tick period, one to one, and a new period takes effect at once.

#include <gtest/gtest.h>

#include <QTest>

#include "support/game_window.h"

namespace {

// Sends the key straight to the slider's widget, so the tests need not give it the focus first.
void Key(const GameWindow& game, Qt::Key key) {
  QTest::keyClick(game.form().TrackBar1->Handle(), key);
}

// Waits until part of the running timer's period has passed.
void LetTimePass(const GameWindow& game, int remaining_below) {
  // The timer must already be running: a stopped one reports -1, which is below any limit used
  // here and would end the wait at once. A failed assertion leaves only this helper, so callers
  // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  TTimer* timer = game.form().Timer1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return timer->RemainingTime() < remaining_below; }, 3000));
}

TEST(Speed, SliderAndPeriodAgreeAtStart) {
  GameWindow game;
  EXPECT_EQ(game.form().TrackBar1->Position(), 1000);
  EXPECT_EQ(game.form().Timer1->Interval(), 1000u);
}

TEST(Speed, PeriodFollowsTheSlider) {
  struct Case {
    std::vector<Qt::Key> keys;
    unsigned period;
  };
  // Each case starts from 1000 in a fresh window. An arrow key moves by 1 and a page key by 2, so
  // Home then PageDown gives 500 + 2 = 502. The last two cases push against the ends, where the
  // value stays put.
  const Case cases[] = {
      {{Qt::Key_Home}, 500},
      {{Qt::Key_Home, Qt::Key_End}, 1000},
      {{Qt::Key_Left}, 999},
      {{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, 502},
      {{Qt::Key_Home, Qt::Key_PageDown}, 502},
      {{Qt::Key_PageUp}, 998},
      {{Qt::Key_Home, Qt::Key_Left}, 500},
      {{Qt::Key_Right}, 1000},
  };
  for (const Case& c : cases) {
    GameWindow game;
    for (Qt::Key key : c.keys) Key(game, key);
    EXPECT_EQ(game.form().Timer1->Interval(), c.period) << "after " << c.keys.size() << " keys";
    EXPECT_EQ(static_cast<unsigned>(game.form().TrackBar1->Position()), c.period);
  }
}

TEST(Speed, EveryScrollNotifiesEvenWithoutAChange) {
  GameWindow game;
  TTrackBar* slider = game.form().TrackBar1;
  int notices = 0;
  // Keep the form's own handler and call it from the wrapper; without it the period would no
  // longer follow the slider.
  const TNotifyEvent bound = slider->OnChange;
  slider->OnChange = [&](TObject* sender) {
    ++notices;
    bound(sender);
  };
  Key(game, Qt::Key_End);    // already at the right end
  Key(game, Qt::Key_Right);  // cannot go further
  Key(game, Qt::Key_Left);
  // Three notices for one change: the value goes 1000, 1000, 999.
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(game.form().Timer1->Interval(), 999u);
}

TEST(Speed, UnchangedValueDoesNotRestartTheRunningTimer) {
  GameWindow game;
  game.PressStart();
  ASSERT_NO_FATAL_FAILURE(LetTimePass(game, 900));
  // The slider already stands at 1000, so this notifies without a change. A restart would lift the
  // remaining time back to about 1000.
  Key(game, Qt::Key_End);
  EXPECT_LT(game.form().Timer1->RemainingTime(), 900);
}

TEST(Speed, NewValueRestartsTheRunningTimerWithTheNewPeriod) {
  GameWindow game;
  game.PressStart();
  Key(game, Qt::Key_Home);
  ASSERT_NO_FATAL_FAILURE(LetTimePass(game, 400));
  Key(game, Qt::Key_Right);
  TTimer* timer = game.form().Timer1;
  EXPECT_EQ(timer->Interval(), 501u);
  // Less than 400 was left of the old 500, so more than 400 now means the countdown began afresh,
  // with 501 as its ceiling.
  EXPECT_GT(timer->RemainingTime(), 400);
  EXPECT_LE(timer->RemainingTime(), 501);
  EXPECT_TRUE(timer->Enabled());
}

TEST(Speed, BeforeStartThePeriodIsOnlyStored) {
  GameWindow game;
  Key(game, Qt::Key_Home);
  TTimer* timer = game.form().Timer1;
  EXPECT_EQ(timer->Interval(), 500u);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->RemainingTime(), -1);
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(game.TargetUp(slot));
  game.PressStart();
  // These bounds tell the stored 500 from the initial 1000.
  EXPECT_GT(timer->RemainingTime(), 400);
  EXPECT_LE(timer->RemainingTime(), 500);
}

}  // namespace
