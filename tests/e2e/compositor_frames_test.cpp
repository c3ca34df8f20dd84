// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Whether a Wayland compositor draws its windows' frames, as the game asks before Qt starts to
// choose between Wayland and the desktop's X server: a real weston, which draws none, started
// headless by the test in a runtime folder of its own; and no compositor at all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/game_screen.h"
#include "harness/child_process.h"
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

TEST_F(CompositorFrames, WestonDrawsNone) {
  ASSERT_FALSE(harness::FindInPath("weston").empty())
      << "weston is not installed (package weston; run tools/install-deps)";
  harness::ChildOptions options;
  options.environment = {{"XDG_RUNTIME_DIR", temp_->Path()}};
  options.unset_environment = {"WAYLAND_DISPLAY", "DISPLAY"};
  options.output_file = temp_->Path() + "/weston.log";
  compositor_ = std::make_unique<harness::ChildProcess>(
      std::vector<std::string>{"weston", "--backend=headless-backend.so",
                               "--socket=marrowtide-test", "--idle-time=0"},
      options);
  struct stat status {};
  ASSERT_TRUE(e2e::PollUntil(seconds(20),
                             [&] {
                               return stat((temp_->Path() + "/marrowtide-test").c_str(), &status) ==
                                          0 ||
                                      !compositor_->Running();
                             }) &&
              compositor_->Running())
      << "weston did not start within 20 s";
  std::optional<bool> draws;
  // The socket is bound before weston listens: a refused connection is tried again.
  EXPECT_TRUE(e2e::PollUntil(seconds(10), [&] {
    draws = CompositorDrawsFrames();
    return draws.has_value();
  })) << "weston never answered";
  EXPECT_EQ(draws, std::optional<bool>(false));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
