// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game binary on its own X server, played as a player would: the window comes up
// without an error box, Start brings targets, a click on one scores, and closing the window
// ends the program cleanly. Under a real window manager (openbox) the whole framed window
// opens centred, keeps its title bar on a screen smaller than itself, and tells the manager
// it has no maximize button; an error box asks for close only, and one that could not be drawn
// goes to standard error instead while the game goes on. Under KWin, which tells the frame only
// once it has framed the window, the whole frame is still centred from its first sight.
//
// With MARROWTIDE_SCREENSHOT=<file.png> the window is also saved once a target is up
// (tools/screenshot uses this for docs/screenshot.png).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/x_display.h"

// MARROWTIDE_EXECUTABLE and MARROWTIDE_BACKGROUND come from the build (tests/e2e/CMakeLists.txt).

namespace {

using e2e::Clock;
using e2e::Geometry;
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
using std::chrono::seconds;

class GameOnXServer : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "openbox"}) {
      ASSERT_FALSE(harness::FindInPath(tool).empty())
          << tool << " is not installed (packages xvfb, xdotool, openbox; run tools/install-deps)";
    }
    temp_ = std::make_unique<harness::TempDirectory>();
  }

  // Starts an X server with a screen of the given size, a window manager on it if asked, and
  // the game (`executable`, with `environment` on top of what the game gets here).
  void Launch(int width, int height, bool window_manager,
              const std::string& executable = MARROWTIDE_EXECUTABLE,
              const std::map<std::string, std::string>& environment = {}) {
    try {
      server_ =
          std::make_unique<harness::VirtualServer>(width, height, temp_->Path() + "/xvfb.log");
      screen_ = std::make_unique<e2e::GameScreen>(*server_, MARROWTIDE_BACKGROUND);
      if (window_manager) {
        const std::string config_home = temp_->Path() + "/config";
        ASSERT_EQ(mkdir(config_home.c_str(), 0700), 0);
        server_->StartWindowManager(config_home, temp_->Path() + "/openbox.log");
        server_->WatchTopLevels();
      }
      // Started from a directory without the sound: the game must find it beside itself.
      harness::ChildOptions game;
      game.environment = {{"DISPLAY", server_->Name()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"XDG_RUNTIME_DIR", temp_->Path()}};
      game.environment.insert(environment.begin(), environment.end());
      game.working_directory = temp_->Path();
      game.output_file = temp_->Path() + "/game.log";
      game_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{executable}, game);
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }

  bool Running() const { return game_->Running(); }

  // A copy of the game in a folder of its own, without the shot beside it: the game reports
  // that the sound cannot be opened while its window is built, before the window shows.
  std::string GameWithoutItsSound() {
    const std::string folder = temp_->Path() + "/alone";
    const std::string copy = folder + "/marrowtide";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(MARROWTIDE_EXECUTABLE, copy);
    return copy;
  }

  // The game's window once it is up, with the game still running and no error box beside it.
  unsigned long WaitForTheWindow() {
    std::vector<unsigned long> windows;
    EXPECT_TRUE(screen_->WaitForGameWindows(
        seconds(15), [this] { return Running(); }, &windows))
        << "no window titled Marrowtide within 15 s";
    EXPECT_TRUE(Running()) << "the game ended at start";
    EXPECT_EQ(windows.size(), 1u)
        << "more than one window titled Marrowtide: an error box at start";
    return windows.empty() ? 0 : windows.front();
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      std::cerr << "--- game output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/game.log") << "--- Xvfb output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/xvfb.log") << "---\n";
    }
    game_.reset();
    screen_.reset();
    server_.reset();
    temp_.reset();
  }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::VirtualServer> server_;
  std::unique_ptr<e2e::GameScreen> screen_;
  std::unique_ptr<harness::ChildProcess> game_;
};

TEST_F(GameOnXServer, StartThenHitATargetScoresAndClosingEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(Launch(800, 600, false));
  const auto launched = Clock::now();

  // The window comes up, and it is the game's, not an error box about the sound.
  const unsigned long window = WaitForTheWindow();
  ASSERT_FALSE(HasFailure());
  const Geometry geometry = screen_->GeometryOf(window);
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
  const QImage& background = screen_->Background();
  QImage before;
  ASSERT_TRUE(screen_->WaitUntilPainted(&before))
      << "the window did not show the background picture within 10 s";
  EXPECT_GT(ShareUnlikeBackground(before, background, kTitle), 0.05) << "no title before Start";
  EXPECT_EQ(PureRedPixels(before, kScore), 0) << "the score is not empty before the first hit";
  ASSERT_EQ(TargetUp(before, background, kTitle), -1) << "a target is up before Start";
  ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up at start";

  // Start: the title goes (its part outside the first box, where targets may already show).
  ASSERT_TRUE(screen_->ClickAt(kStartButton)) << "xdotool could not click Start";
  const auto started = Clock::now();
  const QRect title_outside_box(kTitle.left(), kTitle.top(), kTargets[0].left() - kTitle.left(),
                                kTitle.height());
  ASSERT_TRUE(PollUntil(seconds(10), [&] {
    return ShareUnlikeBackground(screen_->GrabWindow(), background, title_outside_box) < 0.01 ||
           !Running();
  })) << "the title did not go after clicking Start";
  ASSERT_TRUE(Running()) << "the game ended after Start";

  // A target comes up; a click on it scores. Each picture with a target up shows no score yet;
  // the first is the screenshot.
  long long target_ms = -1;
  QImage first_target;
  bool scored = false;
  const int clicks = screen_->HitATarget(
      started + seconds(40), [this] { return Running(); }, &scored,
      [&](const QImage& with_target) {
        if (target_ms < 0) {
          target_ms = MillisecondsSince(started);
          first_target = with_target;
        }
        EXPECT_EQ(PureRedPixels(with_target, kScore), 0) << "a score before any hit";
      });
  const long long score_ms = scored ? MillisecondsSince(started) : -1;
  ASSERT_TRUE(Running()) << "the game ended after " << clicks << " click(s) on a target";
  ASSERT_NE(target_ms, -1) << "no target came up within 40 s of Start";
  if (const char* path = std::getenv("MARROWTIDE_SCREENSHOT")) {
    ASSERT_TRUE(first_target.save(path, "PNG")) << "cannot write the screenshot " << path;
    std::cout << "[e2e] screenshot saved to " << path << "\n";
  }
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

  std::cout << "[e2e] window shown " << shown_ms << " ms after launch; first target " << target_ms
            << " ms and score " << score_ms << " ms after Start (" << clicks
            << " click(s)); exited " << exit_ms << " ms after WM_DELETE_WINDOW\n";
}

// The whole window under a window manager: the client area and the frame the manager put
// around it, in root-window coordinates, once the manager has told the frame.
QRect FrameOf(const harness::VirtualServer& server, unsigned long window) {
  const std::vector<long> extents = server.Numbers(window, "_NET_FRAME_EXTENTS");
  EXPECT_EQ(extents.size(), 4u) << "the window manager set no _NET_FRAME_EXTENTS";
  if (extents.size() != 4) return {};
  // Left, right, top, bottom.
  return server.ClientArea(window).adjusted(
      static_cast<int>(-extents[0]), static_cast<int>(-extents[2]), static_cast<int>(extents[1]),
      static_cast<int>(extents[3]));
}

// The Motif hints' parts: which fields are set, and the window's functions and decorations.
constexpr long kMotifFunctions = 1 << 0;
constexpr long kMotifDecorations = 1 << 1;
constexpr long kFunctionMinimize = 1 << 3;
constexpr long kFunctionMaximize = 1 << 4;
constexpr long kFunctionClose = 1 << 5;
constexpr long kDecorationTitle = 1 << 3;
constexpr long kDecorationMenu = 1 << 4;
constexpr long kDecorationMinimize = 1 << 5;
constexpr long kDecorationMaximize = 1 << 6;

TEST_F(GameOnXServer, UnderAWindowManagerTheWholeFrameOpensCentredWithoutAMaximizeButton) {
  const int width = 1280;
  const int height = 1024;
  ASSERT_NO_FATAL_FAILURE(Launch(width, height, true));
  const unsigned long window = WaitForTheWindow();
  ASSERT_FALSE(HasFailure());
  QRect frame;
  // The window manager may still be fitting its frame when the window shows.
  const bool centred = PollUntil(seconds(5), [&] {
    frame = FrameOf(*server_, window);
    return frame.topLeft() == QPoint((width - frame.width()) / 2, (height - frame.height()) / 2);
  });
  EXPECT_TRUE(centred) << "the frame is at " << frame.x() << ", " << frame.y() << ", "
                       << frame.width() << " x " << frame.height();
  // The frame is more than the client area, or the check above proves nothing of it.
  EXPECT_GT(frame.height(), kClientArea.height());
  EXPECT_EQ(server_->ClientArea(window).size(), kClientArea.size());

  // It opened there: once painted, the frame has not moved since it was mapped.
  screen_->SetWindowOrigin(server_->ClientArea(window).topLeft());
  QImage painted;
  ASSERT_TRUE(screen_->WaitUntilPainted(&painted))
      << "the window did not show the background picture within 10 s";
  const unsigned long frame_window = server_->TopLevelOf(window);
  bool mapped = false;
  QPoint position;
  for (const auto& change : server_->TopLevelChanges()) {
    if (change.window != frame_window) continue;
    if (change.mapped && !mapped) {
      mapped = true;
      EXPECT_EQ(position, frame.topLeft())
          << "the frame was shown at " << position.x() << ", " << position.y();
    }
    if (change.mapped) continue;
    position = change.geometry.topLeft();
    if (mapped) {
      EXPECT_EQ(position, frame.topLeft())
          << "the frame moved to " << position.x() << ", " << position.y() << " once shown";
    }
  }
  EXPECT_TRUE(mapped) << "the frame's map was not seen";

  // The title bar offers the system menu, minimize and close, and no maximize.
  const std::vector<long> motif = server_->Numbers(window, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u) << "no _MOTIF_WM_HINTS on the window";
  const long fields = motif[0];
  const long functions = motif[1];
  const long decorations = motif[2];
  EXPECT_EQ(fields & (kMotifFunctions | kMotifDecorations), kMotifFunctions | kMotifDecorations);
  EXPECT_EQ(functions & (kFunctionMinimize | kFunctionMaximize | kFunctionClose),
            kFunctionMinimize | kFunctionClose);
  EXPECT_EQ(decorations &
                (kDecorationTitle | kDecorationMenu | kDecorationMinimize | kDecorationMaximize),
            kDecorationTitle | kDecorationMenu | kDecorationMinimize);
  // What the window manager made of it.
  const std::vector<std::string> actions = server_->AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
  const auto allowed = [&](const char* action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  };
  EXPECT_TRUE(allowed("_NET_WM_ACTION_MINIMIZE"));
  EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_RESIZE"));
}

TEST_F(GameOnXServer, UnderAWindowManagerTheErrorBoxAsksForCloseOnlyAndTheGameGoesOnAfterIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(1280, 1024, true, GameWithoutItsSound()));
  std::vector<unsigned long> windows;
  ASSERT_TRUE(screen_->WaitForGameWindows(
      seconds(15), [this] { return Running(); }, &windows))
      << "no error box within 15 s";
  ASSERT_TRUE(Running()) << "the game ended at start";
  // The box comes while the window is built, so it is the only window.
  ASSERT_EQ(windows.size(), 1u);
  const unsigned long box = windows.front();
  const std::vector<std::string> type = server_->AtomNames(box, "_NET_WM_WINDOW_TYPE");
  ASSERT_FALSE(type.empty()) << "no _NET_WM_WINDOW_TYPE on the box";
  EXPECT_EQ(type.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
  // The box asks for close and move only.
  const std::vector<long> motif = server_->Numbers(box, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u) << "no _MOTIF_WM_HINTS on the box";
  EXPECT_EQ(motif[0] & (kMotifFunctions | kMotifDecorations), kMotifFunctions | kMotifDecorations);
  EXPECT_EQ(motif[1] & (kFunctionMinimize | kFunctionMaximize | kFunctionClose), kFunctionClose);
  EXPECT_EQ(motif[2] & (kDecorationTitle | kDecorationMinimize | kDecorationMaximize),
            kDecorationTitle);
  // What the window manager made of it, once it has managed the box: no maximize, no resize.
  // (Openbox offers minimize on every dialog whatever its hints say; it lets no hint take a
  // title-bar button away.)
  std::vector<std::string> actions;
  const auto allowed = [&](const char* action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  };
  EXPECT_TRUE(PollUntil(seconds(5), [&] {
    actions = server_->AtomNames(box, "_NET_WM_ALLOWED_ACTIONS");
    return allowed("_NET_WM_ACTION_CLOSE");
  })) << "the window manager does not let the box be closed";
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_RESIZE"));

  // OK closes it, and the game's window comes up.
  screen_->Xdotool({"key", "--window", std::to_string(box), "Return"});
  EXPECT_TRUE(PollUntil(seconds(15), [&] {
    windows = screen_->GameWindows();
    return !Running() || (windows.size() == 1 && windows.front() != box &&
                          server_->ClientArea(windows.front()).size() == kClientArea.size());
  })) << "the game's window did not come up once the box was closed";
  EXPECT_TRUE(Running());
}

TEST_F(GameOnXServer, AnErrorBoxThatCannotBeDrawnGoesToStandardErrorOnceAndTheGameGoesOn) {
  // Fontconfig finds no font at all: the box would show blank, as when the process has run out
  // of file descriptors and fontconfig cannot read its own settings.
  const std::string no_fonts = temp_->Path() + "/fonts.conf";
  {
    std::ofstream conf(no_fonts);
    conf << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  }
  const std::string game = GameWithoutItsSound();
  ASSERT_NO_FATAL_FAILURE(Launch(800, 600, false, game, {{"FONTCONFIG_FILE", no_fonts}}));
  const unsigned long window = WaitForTheWindow();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(server_->ClientArea(window).size(), kClientArea.size())
      << "the one window up is not the game's";
  const std::string line = "Marrowtide: The sound file " +
                           std::filesystem::path(game).parent_path().string() +
                           "/gunshot.wav cannot be opened: No such file or directory.\n";
  std::string said;
  EXPECT_TRUE(PollUntil(seconds(5), [&] {
    said = harness::ReadTextFile(temp_->Path() + "/game.log");
    return said.find(line) != std::string::npos;
  })) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << "reported more than once:\n" << said;
  EXPECT_TRUE(Running());
  EXPECT_EQ(screen_->GameWindows().size(), 1u);
}

TEST_F(GameOnXServer, OnAScreenSmallerThanTheWindowTheTitleBarStaysOnIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(200, 200, true));
  const unsigned long window = WaitForTheWindow();
  ASSERT_FALSE(HasFailure());
  QRect frame;
  const bool on_screen = PollUntil(seconds(5), [&] {
    frame = FrameOf(*server_, window);
    return frame.topLeft() == QPoint(0, 0);
  });
  EXPECT_TRUE(on_screen) << "the frame is at " << frame.x() << ", " << frame.y();
  EXPECT_GT(frame.height(), kClientArea.height());
}

// The part of the screen image `shown` unlike `desktop`, the screen before the game started:
// where a window, its frame or its shadow shows.
QRect UnlikeDesktop(const QImage& shown, const QImage& desktop) {
  QRect unlike;
  for (int y = 0; y < shown.height(); ++y) {
    const auto* now = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* before = reinterpret_cast<const QRgb*>(desktop.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      if (now[x] != before[x]) unlike |= QRect(x, y, 1, 1);
    }
  }
  return unlike;
}

// Whether `area` lies in the middle of `screen` to within a pixel each way.
bool Centred(const QRect& area, const QSize& screen) {
  const int left = area.left();
  const int right = screen.width() - 1 - area.right();
  const int top = area.top();
  const int bottom = screen.height() - 1 - area.bottom();
  return std::abs(left - right) <= 1 && std::abs(top - bottom) <= 1;
}

// KWin tells a window's frame only once it has framed the window (it takes no request for it
// beforehand), and puts the window in a frame window of 1 x 1 first. The game must still be
// seen, from its first sight on the screen, with its whole frame in the middle, start after
// start. KWin composites, so what the screen shows is what it has drawn of the window.
TEST_F(GameOnXServer, UnderKWinTheWholeFrameIsCentredFromItsFirstSightAtEveryStart) {
  ASSERT_FALSE(harness::FindInPath("kwin_x11").empty())
      << "kwin_x11 is not installed (package kwin-x11; run tools/install-deps)";
  const QSize screen(800, 600);
  try {
    server_ = std::make_unique<harness::VirtualServer>(screen.width(), screen.height(),
                                                       temp_->Path() + "/xvfb.log");
    screen_ = std::make_unique<e2e::GameScreen>(*server_, MARROWTIDE_BACKGROUND);
    // Settings of its own under the test's folder; no session bus, which KWin does without.
    server_->StartWindowManager({"kwin_x11"},
                                {{"HOME", temp_->Path()},
                                 {"XDG_CONFIG_HOME", temp_->Path() + "/config"},
                                 {"XDG_RUNTIME_DIR", temp_->Path()}},
                                temp_->Path() + "/kwin.log");
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
  const QRect whole_screen(QPoint(0, 0), screen);
  const QImage desktop = server_->Grab(whole_screen);
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    harness::ChildOptions game;
    game.environment = {{"DISPLAY", server_->Name()},
                        {"QT_QPA_PLATFORM", "xcb"},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"XDG_RUNTIME_DIR", temp_->Path()}};
    game.output_file = temp_->Path() + "/game.log";
    game_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{MARROWTIDE_EXECUTABLE},
                                                    game);
    // Every screen image from the launch until the game's picture shows in its window.
    unsigned long window = 0;
    std::vector<QRect> seen;
    const bool painted = PollUntil(seconds(15), [&] {
      const QImage shown = server_->Grab(whole_screen);
      const QRect unlike = UnlikeDesktop(shown, desktop);
      if (unlike.isEmpty()) return !Running();
      if (seen.empty() || seen.back() != unlike) seen.push_back(unlike);
      if (window == 0) {
        const std::vector<unsigned long> windows = screen_->GameWindows();
        if (windows.size() != 1) return !Running();
        window = windows.front();
      }
      const QRect client = server_->ClientArea(window);
      return ShareUnlikeBackground(shown.copy(client), screen_->Background(), kBackground, kTitle) <
             0.01;
    });
    ASSERT_TRUE(Running()) << "the game ended at start";
    ASSERT_TRUE(painted) << "the game's window did not show its picture within 15 s";
    for (const QRect& unlike : seen) {
      EXPECT_TRUE(Centred(unlike, screen))
          << "the screen showed the window at " << unlike.x() << ", " << unlike.y() << ", "
          << unlike.width() << " x " << unlike.height();
    }
    const QRect frame = FrameOf(*server_, window);
    EXPECT_TRUE(Centred(frame, screen)) << "the frame is at " << frame.x() << ", " << frame.y()
                                        << ", " << frame.width() << " x " << frame.height();
    EXPECT_GT(frame.height(), kClientArea.height());
    EXPECT_EQ(server_->ClientArea(window).size(), kClientArea.size());

    ASSERT_NO_THROW(server_->SendDeleteWindow(window));
    const std::optional<int> status = game_->WaitForExit(seconds(10));
    ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after WM_DELETE_WINDOW";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    // The next start begins on the empty desktop.
    ASSERT_TRUE(PollUntil(seconds(5), [&] {
      return UnlikeDesktop(server_->Grab(whole_screen), desktop).isEmpty();
    })) << "the closed window stays on the screen";
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
