// The real game binary on its own X server, played as a player would: the window comes up
// without an error box, Start brings targets, a click on one scores, and closing the window
// ends the program cleanly.
//
// With MARROWTIDE_SCREENSHOT=<file.png> the window is also saved once a target is up
// (tools/screenshot uses this for docs/screenshot.png).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/x_display.h"

#ifndef MARROWTIDE_EXECUTABLE
#error "MARROWTIDE_EXECUTABLE must name the built game"
#endif
#ifndef MARROWTIDE_BACKGROUND
#error "MARROWTIDE_BACKGROUND must name assets/background.jpg"
#endif

namespace {

using e2e::Clock;
using e2e::kBackground;
using e2e::kClientArea;
using e2e::kScore;
using e2e::kStartButton;
using e2e::kTargets;
using e2e::kTitle;
using e2e::MillisecondsSince;
using e2e::PollUntil;
using e2e::PureRedPixels;
using e2e::ShareUnlikeBackground;
using e2e::TargetUp;
using std::chrono::milliseconds;
using std::chrono::seconds;

class GameOnXServer : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      ASSERT_FALSE(harness::FindInPath(tool).empty())
          << tool << " is not installed (packages xvfb and xdotool; run tools/install-deps)";
    }
    temp_ = std::make_unique<harness::TempDirectory>();
    try {
      server_ = std::make_unique<harness::VirtualServer>(800, 600, temp_->Path() + "/xvfb.log");
      screen_ = std::make_unique<e2e::GameScreen>(*server_, MARROWTIDE_BACKGROUND);
      // Started from a directory without the sound: the game must find it beside itself.
      harness::ChildOptions game;
      game.environment = {{"DISPLAY", server_->Name()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"XDG_RUNTIME_DIR", temp_->Path()}};
      game.working_directory = temp_->Path();
      game.output_file = temp_->Path() + "/game.log";
      game_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{MARROWTIDE_EXECUTABLE},
                                                  game);
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      std::cerr << "--- game output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/game.log") << "--- Xvfb output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/xvfb.log") << "---\n";
    }
    game_.reset();
    server_.reset();
    temp_.reset();
  }

  QImage GrabWindow() const { return screen_->GrabWindow(); }

  void ClickAt(const QPoint& in_window) {
    ASSERT_TRUE(screen_->ClickAt(in_window)) << "xdotool could not click at " << in_window.x()
                                             << "," << in_window.y() << " of the window";
  }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::VirtualServer> server_;
  std::unique_ptr<e2e::GameScreen> screen_;
  std::unique_ptr<harness::ChildProcess> game_;
};

TEST_F(GameOnXServer, StartThenHitATargetScoresAndClosingEndsTheGame) {
  const auto launched = Clock::now();

  // The window comes up, and it is the game's, not an error box about the sound.
  std::vector<unsigned long> windows;
  ASSERT_TRUE(PollUntil(seconds(15), [&] {
    windows = screen_->GameWindows();
    return !windows.empty() || !game_->Running();
  })) << "no window titled Marrowtide within 15 s";
  ASSERT_TRUE(game_->Running()) << "the game ended at start";
  ASSERT_EQ(windows.size(), 1u) << "more than one window titled Marrowtide: an error box at start";
  const unsigned long window = windows.front();
  const e2e::Geometry geometry = screen_->GeometryOf(window);
  ASSERT_EQ(geometry.width, kClientArea.width())
      << "the only Marrowtide window is " << geometry.width << "x" << geometry.height
      << ", not the game window: an error box at start";
  ASSERT_EQ(geometry.height, kClientArea.height());
  // Centred on the 800x600 screen.
  EXPECT_EQ(geometry.x, (800 - 352) / 2);
  EXPECT_EQ(geometry.y, (600 - 325) / 2);
  screen_->SetWindowOrigin(QPoint(geometry.x, geometry.y));
  const long long shown_ms = MillisecondsSince(launched);

  // Painted: the background picture with the title over it, and no score yet.
  QImage before;
  QImage previous;
  ASSERT_TRUE(PollUntil(seconds(10), [&] {
    const QImage now = GrabWindow();
    const bool steady = now == previous &&
                        ShareUnlikeBackground(now, screen_->Background(), kBackground, kTitle) < 0.01;
    previous = now;
    if (steady) before = now;
    return steady;
  })) << "the window did not show the background picture within 10 s";
  EXPECT_GT(ShareUnlikeBackground(before, screen_->Background(), kTitle), 0.05) << "no title before Start";
  EXPECT_EQ(PureRedPixels(before, kScore), 0) << "the score is not empty before the first hit";
  ASSERT_EQ(TargetUp(before, screen_->Background(), kTitle), -1) << "a target is up before Start";
  ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up at start";

  // Start: the title goes (its part outside the first box, where targets may already show).
  ASSERT_NO_FATAL_FAILURE(ClickAt(kStartButton));
  const auto started = Clock::now();
  const QRect title_outside_box(kTitle.left(), kTitle.top(), kTargets[0].left() - kTitle.left(),
                                kTitle.height());
  ASSERT_TRUE(PollUntil(seconds(10), [&] {
    return ShareUnlikeBackground(GrabWindow(), screen_->Background(), title_outside_box) < 0.01 ||
           !game_->Running();
  })) << "the title did not go after clicking Start";
  ASSERT_TRUE(game_->Running()) << "the game ended after Start";

  // A target comes up; a click on it scores.
  bool scored = false;
  bool screenshot_saved = false;
  long long target_ms = -1;
  const int clicks = screen_->HitATarget(
      started + seconds(40), [this] { return game_->Running(); }, &scored,
      [&](const QImage& with_target) {
        if (target_ms < 0) target_ms = MillisecondsSince(started);
        EXPECT_EQ(PureRedPixels(with_target, kScore), 0) << "a score before any hit";
        if (const char* path = std::getenv("MARROWTIDE_SCREENSHOT"); path && !screenshot_saved) {
          screenshot_saved = with_target.save(path, "PNG");
          EXPECT_TRUE(screenshot_saved) << "cannot write the screenshot " << path;
          std::cout << "[e2e] screenshot saved to " << path << "\n";
        }
      });
  const long long score_ms = scored ? MillisecondsSince(started) : -1;
  ASSERT_TRUE(game_->Running()) << "the game ended while waiting for a target or on the shot";
  ASSERT_NE(target_ms, -1) << "no target came up within 40 s of Start";
  ASSERT_TRUE(scored) << "no red score after " << clicks << " click(s) on a target";
  ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up on the shot";

  // Closed as a window manager closes it, with the timer running and the shot perhaps playing.
  ASSERT_TRUE(server_->AcceptsDeleteWindow(window))
      << "the game window does not take WM_DELETE_WINDOW";
  const auto closing = Clock::now();
  ASSERT_NO_THROW(server_->SendDeleteWindow(window));
  const std::optional<int> status = game_->WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after WM_DELETE_WINDOW";
  ASSERT_TRUE(WIFEXITED(*status)) << "the game was ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "the game's exit code";
  const long long exit_ms = MillisecondsSince(closing);

  std::cout << "[e2e] window shown " << shown_ms << " ms after launch; first target "
            << target_ms << " ms and score " << score_ms << " ms after Start (" << clicks
            << " click(s)); exited " << exit_ms << " ms after WM_DELETE_WINDOW\n";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
