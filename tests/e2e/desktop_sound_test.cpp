// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game under mutter's Xwayland, on a private PipeWire that mutter plays its own sounds
// on too, as on GNOME: from Start until the first hit the sink hears nothing at all, neither
// from the game nor from the desktop; then the hit is heard, and so is mutter's bell, the
// desktop's sound that only mutter and gnome-shell of the desktops checked make of an X bell
// (a loud one: its peak is about 0.3).

#include <gtest/gtest.h>

#include <QPoint>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/accessible.h"
#include "e2e/desktop_session.h"
#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/sound_server.h"
#include "harness/x_display.h"

// MARROWTIDE_EXECUTABLE and MARROWTIDE_BACKGROUND come from the build (tests/e2e/CMakeLists.txt).

namespace {

using e2e::Accessible;
using e2e::Clock;
using e2e::PollAccessibleUntil;
using std::chrono::seconds;

// Below the least step of 16-bit sound: nothing was heard.
constexpr float kSilent = 1.0f / 32768;

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::abs(sample));
  return peak;
}

class GameOnGnome : public testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<harness::TempDirectory>();
    try {
      sound_ = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPipeWire);
      tool_ = std::make_unique<e2e::AccessibilityTool>(Folder("a11y"));
      const std::string runtime = sound_->ClientEnvironment().at("XDG_RUNTIME_DIR");
      desktop_ =
          e2e::StartDesktop("mutter_xwayland", Folder("desktop"), tool_->Bus().SessionAddress(),
                            {{"PULSE_SERVER", "unix:" + runtime + "/pulse/native"},
                             {"PIPEWIRE_RUNTIME_DIR", runtime}});
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
    harness::ChildOptions game;
    sound_->ApplyTo(game);
    for (const auto& [name, value] : desktop_->SessionEnvironment()) game.environment[name] = value;
    game.environment["DBUS_SESSION_BUS_ADDRESS"] = tool_->Bus().SessionAddress();
    game.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    game.unset_environment.insert(game.unset_environment.end(),
                                  desktop_->UnsetEnvironment().begin(),
                                  desktop_->UnsetEnvironment().end());
    game.unset_environment.push_back("SDL_AUDIODRIVER");
    game.working_directory = temp_->Path();
    game.output_file = temp_->Path() + "/game.log";
    try {
      game_ = std::make_unique<harness::ChildProcess>(
          std::vector<std::string>{MARROWTIDE_EXECUTABLE}, game);
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      std::cerr << "--- game output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/game.log")
                << (desktop_ ? desktop_->Logs() : "") << (sound_ ? sound_->Logs() : "") << "---\n";
    }
    game_.reset();
    desktop_.reset();
    tool_.reset();
    sound_.reset();
    temp_.reset();
  }

  std::string Folder(const std::string& name) const {
    const std::string folder = temp_->Path() + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
  }

  bool Running() const { return game_->Running(); }

  // The names of the programs playing on the server now.
  void NotePlayers(std::set<std::string>* players) const {
    for (const harness::PlaybackStream& stream : sound_->PlaybackStreams()) {
      if (!stream.active) continue;
      const auto name = stream.properties.find("application.name");
      players->insert(name != stream.properties.end() ? name->second : "<unnamed>");
    }
  }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::SoundServer> sound_;
  std::unique_ptr<e2e::AccessibilityTool> tool_;
  std::unique_ptr<e2e::Desktop> desktop_;
  std::unique_ptr<harness::ChildProcess> game_;
};

TEST_F(GameOnGnome, NothingSoundsFromStartUntilTheFirstHitWhichIsHeard) {
  ASSERT_FALSE(HasFailure());
  Accessible frame;
  ASSERT_TRUE(PollAccessibleUntil(seconds(20), [&] {
    frame = e2e::FrameOf(game_->Pid());
    return static_cast<bool>(frame) || !Running();
  })) << "no frame named Marrowtide on the accessibility bus within 20 s";
  harness::VirtualServer& x = *desktop_->XServer();
  e2e::GameScreen screen(x, MARROWTIDE_BACKGROUND);
  std::vector<unsigned long> windows;
  ASSERT_TRUE(screen.WaitForGameWindows(
      seconds(15), [this] { return Running(); }, &windows));
  ASSERT_EQ(windows.size(), 1u) << "an error box beside the game's window";
  screen.SetWindowOrigin(x.ClientArea(windows.front()).topLeft());

  // From Start, through the first ticks, until a target is up to be hit.
  std::unique_ptr<harness::MonitorRecording> before_hit = sound_->RecordMonitor();
  ASSERT_TRUE(screen.ClickAt(e2e::kStartButton)) << "xdotool could not click Start";
  std::set<std::string> players;
  int slot = -1;
  ASSERT_TRUE(PollAccessibleUntil(seconds(20), [&] {
    NotePlayers(&players);
    slot = e2e::TargetUp(frame.get());
    return slot >= 0 || !Running();
  })) << "no target came up within 20 s of Start";
  ASSERT_TRUE(Running());
  const std::vector<float> heard = before_hit->Stop();
  ASSERT_GT(heard.size(), 0u);
  std::string playing;
  for (const std::string& player : players) playing += " " + player;
  std::cout << "[desktop sound] from Start to the first target up: " << heard.size() / 2
            << " frames, peak " << Peak(heard) << ", active streams:" << playing << "\n";
  EXPECT_LT(Peak(heard), kSilent) << "the sink heard a peak of " << Peak(heard)
                                  << " between Start and the first hit; active streams:" << playing;

  // The hit is heard, so the recording above could hear the game. A tick may take the target
  // down before the click comes: then the next one is hit.
  std::unique_ptr<harness::MonitorRecording> after = sound_->RecordMonitor();
  const auto deadline = Clock::now() + seconds(30);
  bool scored = false;
  while (!scored && Clock::now() < deadline && Running()) {
    ASSERT_TRUE(screen.ClickAt(e2e::kTargets[slot].center()));
    scored = PollAccessibleUntil(seconds(3), [&] { return e2e::ScoreOf(frame.get()) == "1"; });
    if (scored) break;
    PollAccessibleUntil(seconds(10), [&] {
      slot = e2e::TargetUp(frame.get());
      return slot >= 0 || !Running();
    });
  }
  ASSERT_TRUE(scored) << "no hit scored within 30 s";
  EXPECT_TRUE(e2e::PollUntil(seconds(5), [&] { return Peak(after->SoFar()) > 0.1f; }))
      << "the hit was not heard: the sink's loudest was " << Peak(after->SoFar());
  after->Stop();

  // What the desktop sounds reaches the same sink, so the silence above was the desktop's too.
  std::unique_ptr<harness::MonitorRecording> bell = sound_->RecordMonitor();
  x.RingBell();
  EXPECT_TRUE(e2e::PollUntil(seconds(5), [&] { return Peak(bell->SoFar()) > 0.1f; }))
      << "mutter's bell was not heard: the sink's loudest was " << Peak(bell->SoFar());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
