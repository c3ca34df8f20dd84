// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game without its sound file: this binary lies in a folder with no "gunshot.wav".

#include <gtest/gtest.h>

#include "game/game_rules.h"
#include "platform/ground/executable_path.h"
#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/without_sound.h"

namespace {

TEST(NoSound, OneErrorAtStartAndOnePerHitWhileTheGameGoesOn) {
  GameWindow game;
  const std::vector<std::string> at_start = TakeReportedErrors();
  ASSERT_EQ(at_start.size(), 1u);
  EXPECT_NE(at_start[0].find(ExtractFilePath(ExecutablePath()) + "gunshot.wav"), std::string::npos)
      << at_start[0];
  ExpectTheGameGoesOnWithoutSound(game, 2);
}

}  // namespace
