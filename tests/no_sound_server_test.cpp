// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game where no sound server runs and ALSA has no device (see sound_server_test_main.cpp):
// the one box at start says what was tried, and the game goes on without sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/without_sound.h"

namespace {

TEST(NoSoundServer, TheBoxSaysWhatWasTriedAndTheGameGoesOn) {
  GameWindow game;
  const std::vector<std::string> errors = TakeReportedErrors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  const std::string& text = errors[0];
  for (const char* tried : {"PipeWire", "PulseAudio", "ALSA"}) {
    EXPECT_NE(text.find(tried), std::string::npos)
        << "the text does not mention " << tried << ": " << text;
  }
  // In our words, with ALSA's own reason after them; one sentence, ended as every box is.
  EXPECT_NE(text.rfind("ALSA: Couldn't open audio device", 0), 0u) << text;
  const auto reason = text.find(": ");
  ASSERT_NE(reason, std::string::npos) << "no reason from ALSA: " << text;
  EXPECT_GT(text.size(), reason + 3) << "an empty reason from ALSA: " << text;
  EXPECT_EQ(text.back(), '.') << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  ExpectTheGameGoesOnWithoutSound(game, 1);
}

}  // namespace
