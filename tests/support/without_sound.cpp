// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/without_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_rules.h"
#include "support/reported_errors.h"

// Starts a game whose player is closed, runs one tick and clicks the target three times, emptying
// the error record after each click so that each must report its own.
void ExpectTheGameGoesOnWithoutSound(const GameWindow& game, int slot) {
  EXPECT_FALSE(game.form().MediaPlayer1->IsOpen());
  EXPECT_TRUE(game.form().Showing());
  game.PressStart();
  EXPECT_TRUE(game.form().Timer1->Enabled());
  // The tick hides another slot than it shows: for slot 4, (4 + 1) % 5 = 0.
  ArrangeNextTick(slot, (slot + 1) % 5);
  game.Tick();
  for (int click = 1; click <= 3; ++click) {
    SCOPED_TRACE(click);
    game.ClickTarget(slot);
    EXPECT_EQ(TakeReportedErrors(), std::vector<std::string>{"No MCI device open."});
    EXPECT_TRUE(game.TargetUp(slot));
  }
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(game.form().Label1->Caption(), "");
}
