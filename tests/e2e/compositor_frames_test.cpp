// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Whether a Wayland compositor draws its windows' frames, as the game asks before Qt starts to
// choose between Wayland and the desktop's X server: a real weston, which draws none, started
// headless by the test in a runtime folder of its own; and no compositor at all. And the game
// itself on that weston with its Xwayland: it opens through the X server, framed there, and
// closes with exit status 0.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/x_display.h"
#include "platform/ground/compositor_frames.h"

namespace {

using std::chrono::seconds;

class CompositorFrames : public testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<harness::TempDirectory>();
    // The compositor's socket lies in the runtime folder the client looks in.
    setenv("XDG_RUNTIME_DIR", temp_->Path().c_str(), 1);
    setenv("WAYLAND_DISPLAY", "marrowtide-test", 1);
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      std::cerr << "--- weston output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/weston.log") << "---\n";
    }
    compositor_.reset();
    temp_.reset();
  }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::ChildProcess> compositor_;
};

TEST_F(CompositorFrames, NoCompositorGivesNoAnswer) {
  EXPECT_EQ(CompositorDrawsFrames(), std::nullopt);
}

// Starts weston headless on the socket WAYLAND_DISPLAY names, with `arguments` besides.
void StartWeston(const std::string& folder, const std::vector<std::string>& arguments,
                 std::unique_ptr<harness::ChildProcess>* compositor) {
  ASSERT_FALSE(harness::FindInPath("weston").empty())
      << "weston is not installed (package weston; run tools/install-deps)";
  harness::ChildOptions options;
  options.environment = {{"XDG_RUNTIME_DIR", folder}};
  options.unset_environment = {"WAYLAND_DISPLAY", "DISPLAY"};
  options.output_file = folder + "/weston.log";
  std::vector<std::string> argv = {"weston", "--backend=headless-backend.so",
                                   "--socket=marrowtide-test", "--idle-time=0"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  *compositor = std::make_unique<harness::ChildProcess>(argv, options);
  struct stat status {};
  ASSERT_TRUE(e2e::PollUntil(seconds(20),
                             [&] {
                               return stat((folder + "/marrowtide-test").c_str(), &status) == 0 ||
                                      !(*compositor)->Running();
                             }) &&
              (*compositor)->Running())
      << "weston did not start within 20 s";
}

TEST_F(CompositorFrames, WestonDrawsNone) {
  ASSERT_NO_FATAL_FAILURE(StartWeston(temp_->Path(), {}, &compositor_));
  std::optional<bool> draws;
  // The socket is bound before weston listens: a refused connection is tried again.
  EXPECT_TRUE(e2e::PollUntil(seconds(10), [&] {
    draws = CompositorDrawsFrames();
    return draws.has_value();
  })) << "weston never answered";
  EXPECT_EQ(draws, std::optional<bool>(false));
}

TEST_F(CompositorFrames, OnWestonTheGameOpensThroughXwaylandAndClosesCleanly) {
  ASSERT_NO_FATAL_FAILURE(StartWeston(temp_->Path(), {"--xwayland"}, &compositor_));
  // Weston says the X server's display as it starts it.
  std::string display;
  ASSERT_TRUE(
      e2e::PollUntil(seconds(20),
                     [&] {
                       std::smatch found;
                       const std::string log = harness::ReadTextFile(temp_->Path() + "/weston.log");
                       if (std::regex_search(
                               log, found, std::regex("xserver listening on display (:[0-9]+)"))) {
                         display = found[1];
                       }
                       return !display.empty() || !compositor_->Running();
                     }) &&
      !display.empty())
      << "weston started no Xwayland within 20 s";
  std::unique_ptr<harness::VirtualServer> x_server;
  std::unique_ptr<e2e::GameScreen> screen;
  try {
    x_server = std::make_unique<harness::VirtualServer>(display);
    screen = std::make_unique<e2e::GameScreen>(*x_server, MARROWTIDE_BACKGROUND);
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
  // As a player's session starts it: both displays named, no window system chosen.
  harness::ChildOptions options;
  options.environment = {{"XDG_RUNTIME_DIR", temp_->Path()},
                         {"WAYLAND_DISPLAY", "marrowtide-test"},
                         {"DISPLAY", display},
                         {"SDL_AUDIODRIVER", "dummy"}};
  options.unset_environment = {"QT_QPA_PLATFORM"};
  options.output_file = temp_->Path() + "/game.log";
  harness::ChildProcess game({MARROWTIDE_EXECUTABLE}, options);
  std::vector<unsigned long> windows;
  ASSERT_TRUE(screen->WaitForGameWindows(
      seconds(20), [&] { return game.Running(); }, &windows))
      << "no window titled Marrowtide on Xwayland within 20 s; the game says:\n"
      << harness::ReadTextFile(temp_->Path() + "/game.log");
  ASSERT_TRUE(game.Running()) << harness::ReadTextFile(temp_->Path() + "/game.log");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(x_server->ClientArea(windows.front()).size(), QSize(352, 325));
  ASSERT_NO_THROW(x_server->SendDeleteWindow(windows.front()));
  const std::optional<int> status = game.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after WM_DELETE_WINDOW";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
