// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The shot as the game plays it: the gunshot beside the executable, heard through SDL's disk
// driver, which writes what would have been heard to a file.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ground/executable_path.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample data of the game's gunshot (16-bit PCM: the "data" chunk).
std::vector<char> ShotSamples() {
  const std::vector<char> wav = ReadFile(ExtractFilePath(ExecutablePath()) + "gunshot.wav");
  const std::string tag = "data";
  auto chunk = std::search(wav.begin(), wav.end(), tag.begin(), tag.end());
  if (chunk == wav.end()) return {};
  return {chunk + 8, wav.end()};
}

// How many times `shot` lies in `output`, each copy whole and contiguous.
int CopiesOf(const std::vector<char>& shot, const std::vector<char>& output) {
  int copies = 0;
  for (auto at = output.begin();;) {
    at = std::search(at, output.end(), shot.begin(), shot.end());
    if (at == output.end()) return copies;
    ++copies;
    at += static_cast<std::ptrdiff_t>(shot.size());
  }
}

// True when nothing but the copies of `shot` is sounding in `output`.
bool OnlyShotsSound(const std::vector<char>& shot, const std::vector<char>& output) {
  const auto loud = [](char c) { return c != 0; };
  const auto first = std::find_if(output.begin(), output.end(), loud);
  if (first == output.end()) return true;
  std::vector<char> rest(first, output.end());
  for (auto at = rest.begin();
       (at = std::search(at, rest.end(), shot.begin(), shot.end())) != rest.end();) {
    std::fill(at, at + static_cast<std::ptrdiff_t>(shot.size()), 0);
  }
  return std::none_of(rest.begin(), rest.end(), loud);
}

class Sound : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    output_ = folder_.filePath("heard.raw").toStdString();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    shot_ = ShotSamples();
    ASSERT_FALSE(shot_.empty());
    game_ = std::make_unique<GameWindow>();
    ASSERT_TRUE(game_->form().MediaPlayer1->IsOpen());
    game_->form().MediaPlayer1->OnNotify = [this](TObject*) { ++shots_ended_; };
    game_->PressStart();
  }
  void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  void HitSlot(int slot) {
    ArrangeNextTick(slot, (slot + 1) % 5);
    game_->Tick();
    game_->ClickTarget(slot);
  }
  bool WaitForShotsEnded(int count) {
    return QTest::qWaitFor([this, count] { return shots_ended_ >= count; }, 5000);
  }
  // Closes the device (which flushes the file) and returns what was heard.
  std::vector<char> Heard() {
    game_.reset();
    return ReadFile(output_);
  }

  QTemporaryDir folder_;
  std::string output_;
  std::vector<char> shot_;
  std::unique_ptr<GameWindow> game_;
  int shots_ended_ = 0;
};

TEST_F(Sound, QuickHitsGiveOneContinuousShot) {
  for (int slot = 0; slot < 4; ++slot) HitSlot(slot);
  EXPECT_EQ(game_->form().Label1->Caption(), "4");
  ASSERT_TRUE(WaitForShotsEnded(1));
  const std::vector<char> heard = Heard();
  EXPECT_EQ(CopiesOf(shot_, heard), 1);
  EXPECT_TRUE(OnlyShotsSound(shot_, heard));
  EXPECT_TRUE(TakeReportedErrors().empty());
}

TEST_F(Sound, HitAfterTheShotEndedPlaysItAgainFromTheStart) {
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));
  EXPECT_EQ(game_->form().MediaPlayer1->Position(), game_->form().MediaPlayer1->Length());
  HitSlot(1);
  ASSERT_TRUE(WaitForShotsEnded(2));
  const std::vector<char> heard = Heard();
  EXPECT_EQ(CopiesOf(shot_, heard), 2);
  EXPECT_TRUE(OnlyShotsSound(shot_, heard));
}

TEST(SoundFile, FoundBesideTheExecutableFromAnotherWorkingDirectory) {
  QTemporaryDir elsewhere;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path().toStdString());
  {
    GameWindow game;
    EXPECT_TRUE(game.form().MediaPlayer1->IsOpen());
    EXPECT_EQ(game.form().MediaPlayer1->FileName(),
              ExtractFilePath(ExecutablePath()) + "gunshot.wav");
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(TakeReportedErrors().empty());
}

}  // namespace
