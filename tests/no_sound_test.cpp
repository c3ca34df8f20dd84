// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game without its sound file: this binary lies in a folder with no "gunshot.wav".

#include <gtest/gtest.h>

#include "game/game_rules.h"
#include "platform/ground/executable_path.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

TEST(NoSound, OneErrorAtStartAndOnePerHitWhileTheGameGoesOn) {
  GameWindow game;
  const std::vector<std::string> at_start = TakeReportedErrors();
  ASSERT_EQ(at_start.size(), 1u);
  EXPECT_NE(at_start[0].find(ExtractFilePath(ExecutablePath()) + "gunshot.wav"), std::string::npos)
      << at_start[0];
  EXPECT_TRUE(game.form().Showing());

  game.PressStart();
  EXPECT_TRUE(game.form().Timer1->Enabled());
  ArrangeNextTick(2, 3);
  game.Tick();
  for (int click = 1; click <= 3; ++click) {
    game.ClickTarget(2);
    EXPECT_EQ(TakeReportedErrors(), std::vector<std::string>{"No MCI device open."});
    EXPECT_TRUE(game.TargetUp(2));
  }
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(game.form().Label1->Caption(), "");
}

}  // namespace
