// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Closing the window ends the event loop at once, whatever is pending.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/loading/application.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

TEST(Close, ClosingWhileTickAndShotArePendingEndsTheLoop) {
  GameWindow game;
  bool closed_by_window = false;
  QTimer::singleShot(0, [&] {
    game.PressStart();
    ArrangeNextTick(1, 2);
    game.Tick();
    game.ClickTarget(1);  // the shot is sounding now, and the next tick is due
    ASSERT_TRUE(game.form().Timer1->RemainingTime() > 0);
    closed_by_window = true;
    game.form().Close();
  });
  // Should the loop not end, stop it so the test fails instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&closed_by_window] {
    closed_by_window = false;
    QApplication::quit();
  });
  guard.start(10000);
  Application->Run();
  EXPECT_TRUE(closed_by_window);
  EXPECT_FALSE(game.form().Showing());
  EXPECT_EQ(game.form().Label1->Caption(), "1");
  EXPECT_TRUE(TakeReportedErrors().empty());
}

}  // namespace
