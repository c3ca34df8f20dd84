// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game on each desktop players run, every one started headless by the test: its
// window has the title and the client size, the whole frame opens centred on X11, neither a
// maximize, a fullscreen, a resize nor a tiling asked of the desktop leaves the form anywhere
// but centred in the window at its own size (as AT-SPI tells it, and as the screen shows it
// where the test can read the screen), a hit scores, and closing the window ends the game
// with exit status 0. A click is XTest's where the window is on an X server; native Wayland
// compositors take no synthetic input, so there the target is pressed through AT-SPI, which
// also reads the score everywhere. One desktop a run: desktop_e2e_test DESKTOP.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/accessible.h"
#include "e2e/desktop_session.h"
#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/x_display.h"

// MARROWTIDE_EXECUTABLE and MARROWTIDE_BACKGROUND come from the build (tests/e2e/CMakeLists.txt).

namespace {

using e2e::Accessible;
using e2e::Clock;
using e2e::kClientArea;
using e2e::kStartButton;
using e2e::kTargets;
using e2e::PollAccessibleUntil;
using e2e::WindowSystem;
using std::chrono::seconds;

std::string& DesktopName() {
  static std::string name;
  return name;
}

// Where the Start button's box lies in the form.
const QRect kStartBox(0, 288, 75, 25);
const QSize kForcedSize(600, 500);

class GameOnDesktop : public testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<harness::TempDirectory>();
    try {
      tool_ = std::make_unique<e2e::AccessibilityTool>(Folder("a11y"));
      desktop_ = e2e::StartDesktop(DesktopName(), Folder("desktop"), tool_->Bus().SessionAddress());
    } catch (const std::exception& error) {
      FAIL() << DesktopName() << " cannot start: " << error.what();
    }
    harness::ChildOptions game;
    game.environment = desktop_->SessionEnvironment();
    game.environment.insert({{"DBUS_SESSION_BUS_ADDRESS", tool_->Bus().SessionAddress()},
                             {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"XDG_RUNTIME_DIR", Folder("game")}});
    game.unset_environment = desktop_->UnsetEnvironment();
    game.unset_environment.push_back("AT_SPI_BUS_ADDRESS");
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
                << (desktop_ ? desktop_->Logs() : "") << (tool_ ? tool_->Bus().Logs() : "")
                << "---\n";
    }
    game_.reset();
    desktop_.reset();
    tool_.reset();
    temp_.reset();
  }

  std::string Folder(const std::string& name) const {
    const std::string folder = temp_->Path() + "/" + name;
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
  }

  bool Running() const { return game_->Running(); }

  // On X: the window titled Marrowtide, its size, its frame in the middle of the screen, and what
  // a maximize, a resize and fullscreen asked of the window manager make of it. Sets `window_`,
  // `screen_`, and the origin of `screen_` to the form's top-left for the clicks.
  void CheckTheWindowOnX(AtspiAccessible* start);
  // On native Wayland: the title and the size the compositor tells (or else the game tells the
  // tool), and what the compositor's own requests for another size make of them.
  void CheckTheWindowOnWayland(AtspiAccessible* frame);
  // Presses Start and hits a target up until one scores: through XTest on X, through AT-SPI on
  // native Wayland.
  void StartAndScore(AtspiAccessible* frame, AtspiAccessible* start);

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<e2e::AccessibilityTool> tool_;
  std::unique_ptr<e2e::Desktop> desktop_;
  std::unique_ptr<harness::ChildProcess> game_;
  std::unique_ptr<e2e::GameScreen> screen_;
  unsigned long window_ = 0;
  QPoint form_;  // on X: where the form's top-left is on the screen
};

// The frame a window manager put around `window`, from the extents it set; the client area
// where it sets none (the frame is the compositor's own, outside X).
QRect FrameOf(const harness::VirtualServer& server, unsigned long window) {
  const QRect client = server.ClientArea(window);
  const std::vector<long> extents = server.Numbers(window, "_NET_FRAME_EXTENTS");
  if (extents.size() != 4) return client;
  return client.adjusted(static_cast<int>(-extents[0]), static_cast<int>(-extents[2]),
                         static_cast<int>(extents[1]), static_cast<int>(extents[3]));
}

// The form's top-left in a room of `room` size that holds it in the middle.
QPoint CentredIn(QSize room) {
  return {(room.width() - kClientArea.width()) / 2, (room.height() - kClientArea.height()) / 2};
}

// What is wrong with `shown`, the picture of a room that should hold the form in its middle:
// the background picture there (the title aside), and, with `margin`, nothing but the form's
// own colour around the form (as the form shows it between the Start button and the slider).
// Empty when nothing is.
std::string CentredFormIn(const QImage& shown, const QImage& background, bool margin) {
  const QRect form(CentredIn(shown.size()), kClientArea.size());
  if (e2e::ShareUnlikeBackground(shown.copy(form), background, e2e::kBackground, e2e::kTitle) >
      0.02) {
    return "the background picture is not at " + std::to_string(form.x()) + "," +
           std::to_string(form.y());
  }
  if (!margin) return {};
  const QRgb colour = shown.pixel(form.topLeft() + QPoint(77, 300));
  int other = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (!form.contains(x, y) && shown.pixel(x, y) != colour) ++other;
    }
  }
  if (other == 0) return {};
  return std::to_string(other) + " pixels around the form are not in its colour";
}

bool Near(QPoint a, QPoint b) {
  return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

// `condition` held in ten polls in a row (half a second) within 8 s: the desktop may take that
// long to act on a request, and the game to answer it.
template <typename Condition>
bool Settles(Condition condition) {
  int steady = 0;
  return e2e::PollUntil(seconds(8), [&] {
    steady = condition() ? steady + 1 : 0;
    return steady >= 10;
  });
}

void GameOnDesktop::CheckTheWindowOnX(AtspiAccessible* start) {
  harness::VirtualServer* x = desktop_->XServer();
  ASSERT_NE(x, nullptr);
  screen_ = std::make_unique<e2e::GameScreen>(*x, MARROWTIDE_BACKGROUND);
  std::vector<unsigned long> windows;
  ASSERT_TRUE(screen_->WaitForGameWindows(
      seconds(15), [this] { return Running(); }, &windows))
      << "no window titled Marrowtide on " << x->Name() << " within 15 s";
  ASSERT_EQ(windows.size(), 1u) << "more than one window titled Marrowtide";
  window_ = windows.front();

  // Its size, and the whole frame in the middle of the screen, once the manager has framed it.
  const QSize screen_size = x->ScreenSize();
  QRect client;
  QRect frame;
  EXPECT_TRUE(e2e::PollUntil(seconds(5),
                             [&] {
                               client = x->ClientArea(window_);
                               frame = FrameOf(*x, window_);
                               return client.size() == kClientArea.size() &&
                                      Near(frame.topLeft(),
                                           QPoint((screen_size.width() - frame.width()) / 2,
                                                  (screen_size.height() - frame.height()) / 2));
                             }))
      << "client " << client.width() << "x" << client.height() << ", frame " << frame.x() << ","
      << frame.y() << " " << frame.width() << "x" << frame.height() << " on " << screen_size.width()
      << "x" << screen_size.height();
  std::cout << "[desktop] " << DesktopName() << ": frame " << frame.width() << "x" << frame.height()
            << " at " << frame.x() << "," << frame.y() << "\n";

  // What the manager offers: no maximize, no resize.
  const std::vector<std::string> actions = x->AtomNames(window_, "_NET_WM_ALLOWED_ACTIONS");
  for (const char* action :
       {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
    EXPECT_EQ(std::find(actions.begin(), actions.end(), action), actions.end())
        << "the window manager offers " << action;
  }

  // Asked anyway, as a pager or another client may. A maximize leaves the window at its size;
  // a resize and fullscreen, where the desktop insists on them, leave the form at its size in
  // the middle of the window. The form is where the tool finds the Start button.
  QPoint form;
  const QSize button_size = e2e::ExtentsOf(start).size();
  const auto form_centred = [&] {
    client = x->ClientArea(window_);
    const QRect button = e2e::ExtentsOf(start);
    form = button.topLeft() - kStartBox.topLeft();
    return button.size() == button_size && Near(form, client.topLeft() + CentredIn(client.size()));
  };
  // And as the screen shows it.
  const auto shows_form_centred = [&] {
    const std::optional<QImage> shot = desktop_->Shot(client);
    return shot ? CentredFormIn(*shot, screen_->Background(), true) : std::string();
  };
  const auto shown = [&] {
    return std::to_string(client.width()) + "x" + std::to_string(client.height()) +
           " with the form at " + std::to_string(form.x() - client.x()) + "," +
           std::to_string(form.y() - client.y()) + " in it";
  };
  const long add = 1;
  const long from_pager = 2;
  x->RequestOfWindowManager(window_, "_NET_WM_STATE",
                            {add, x->AtomOf("_NET_WM_STATE_MAXIMIZED_VERT"),
                             x->AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ"), from_pager});
  EXPECT_TRUE(Settles([&] { return form_centred() && client.size() == kClientArea.size(); }))
      << "maximized, the window is " << shown();
  screen_->Xdotool({"windowsize", std::to_string(window_), std::to_string(kForcedSize.width()),
                    std::to_string(kForcedSize.height())});
  EXPECT_TRUE(Settles(form_centred)) << "resized to 600x500, the window is " << shown();
  EXPECT_EQ(shows_form_centred(), "") << "resized to 600x500, the window is " << shown();
  x->RequestOfWindowManager(window_, "_NET_WM_STATE",
                            {add, x->AtomOf("_NET_WM_STATE_FULLSCREEN"), 0, from_pager});
  EXPECT_TRUE(Settles(form_centred)) << "fullscreen, the window is " << shown();
  EXPECT_EQ(shows_form_centred(), "") << "fullscreen, the window is " << shown();
  // Tiled, where the desktop tiles: it keeps the window larger than the form, and the game is
  // played there below, the form in the middle.
  if (desktop_->RequestTiling(game_->Pid())) {
    EXPECT_TRUE(Settles([&] { return form_centred() && client.size() != kClientArea.size(); }))
        << "tiled, the window is " << shown();
    EXPECT_EQ(shows_form_centred(), "") << "tiled, the window is " << shown();
  }
  ASSERT_TRUE(Running()) << "the game ended when asked for another size";
  form_ = form;
  screen_->SetWindowOrigin(form);
}

void GameOnDesktop::CheckTheWindowOnWayland(AtspiAccessible* frame) {
  const auto view_now = [&]() -> std::optional<e2e::WaylandView> {
    if (desktop_->TellsViews()) return desktop_->ViewOf(game_->Pid());
    return e2e::WaylandView{e2e::NameOf(frame), e2e::ExtentsOf(frame).size(), false, {}};
  };
  std::optional<e2e::WaylandView> view;
  ASSERT_TRUE(PollAccessibleUntil(seconds(10),
                                  [&] {
                                    view = view_now();
                                    return view.has_value();
                                  }))
      << DesktopName() << " shows no window of the game";
  EXPECT_EQ(view->title, "Marrowtide");
  EXPECT_EQ(view->size, kClientArea.size()) << view->size.width() << "x" << view->size.height();
  // Asked for another size, fullscreen and maximized as the compositor's own controls ask: the
  // game keeps its size.
  const struct {
    const char* what;
    std::function<bool()> request;
  } requests[] = {
      {"resized to 600x500", [&] { return desktop_->RequestSize(game_->Pid(), kForcedSize); }},
      {"fullscreen", [&] { return desktop_->RequestFullscreen(game_->Pid()); }},
      {"maximized", [&] { return desktop_->RequestMaximize(game_->Pid()); }},
      {"tiled", [&] { return desktop_->RequestTiling(game_->Pid()); }},
  };
  // Where the compositor keeps a larger room for the window, the form is in its middle; the
  // margin is the compositor's to paint.
  const QImage background = QImage(MARROWTIDE_BACKGROUND).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(background.size(), e2e::kBackground.size()) << "cannot read " << MARROWTIDE_BACKGROUND;
  for (const auto& request : requests) {
    if (!request.request()) continue;
    EXPECT_TRUE(Settles([&] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      view = view_now();
      return view && view->size == kClientArea.size();
    })) << request.what
        << ", the window is " << (view ? view->size.width() : 0) << "x"
        << (view ? view->size.height() : 0);
    if (!view || view->room.isEmpty()) continue;
    const std::optional<QImage> shot = desktop_->Shot(view->room);
    if (shot) {
      EXPECT_EQ(CentredFormIn(*shot, background, false), "")
          << request.what << ", in a room of " << view->room.width() << "x" << view->room.height();
    }
  }
  ASSERT_TRUE(Running()) << "the game ended when asked for another size";
}

void GameOnDesktop::StartAndScore(AtspiAccessible* frame, AtspiAccessible* start) {
  const auto press = [&](AtspiAccessible* control, QPoint in_form) {
    return screen_ ? screen_->ClickAt(in_form) : e2e::DoAction(control).empty();
  };
  const Accessible title = e2e::ChildNamed(frame, "Marrowtide");
  ASSERT_TRUE(press(start, kStartButton)) << "could not press Start";
  ASSERT_TRUE(PollAccessibleUntil(seconds(10), [&] { return !e2e::Showing(title.get()); }))
      << "the title still shows 10 s after Start was pressed";
  // A tick may take the target down before the press comes: then the next one is hit.
  const auto deadline = Clock::now() + seconds(40);
  int presses = 0;
  bool scored = false;
  while (!scored && Clock::now() < deadline && Running()) {
    Accessible target;
    int slot = -1;
    PollAccessibleUntil(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), [&] {
          slot = e2e::TargetUp(frame, &target);
          return slot >= 0 || !Running();
        });
    if (slot < 0) break;
    if (screen_) {
      // Where the form is on the screen, a tool finds its targets.
      EXPECT_EQ(e2e::ExtentsOf(target.get()), kTargets[slot].translated(form_))
          << "target " << slot << " on the accessibility bus";
    }
    ASSERT_TRUE(press(target.get(), kTargets[slot].center())) << "could not hit target " << slot;
    ++presses;
    scored =
        PollAccessibleUntil(seconds(3), [&] { return e2e::ScoreOf(frame) == "1" || !Running(); }) &&
        Running();
  }
  ASSERT_TRUE(Running()) << "the game ended while playing";
  ASSERT_TRUE(scored) << "no score after " << presses << " hit(s) on an up target";
}

TEST_F(GameOnDesktop, OpensCentredAtItsSizeStaysSoWhenForcedScoresAndClosesWithExitZero) {
  Accessible frame;
  ASSERT_TRUE(PollAccessibleUntil(seconds(20), [&] {
    frame = e2e::FrameOf(game_->Pid());
    return static_cast<bool>(frame) || !Running();
  })) << "no frame named Marrowtide on the accessibility bus within 20 s";
  ASSERT_TRUE(Running()) << "the game ended at start";
  const Accessible start = e2e::ChildNamed(frame.get(), "Старт");
  ASSERT_TRUE(start) << "no Старт button";

  if (desktop_->GameWindowSystem() == WindowSystem::kX11) {
    ASSERT_NO_FATAL_FAILURE(CheckTheWindowOnX(start.get()));
  } else {
    ASSERT_NO_FATAL_FAILURE(CheckTheWindowOnWayland(frame.get()));
  }
  ASSERT_NO_FATAL_FAILURE(StartAndScore(frame.get(), start.get()));

  // Closed as the desktop closes a window.
  if (!desktop_->RequestClose(game_->Pid(), window_)) {
    std::cout << "[desktop] " << DesktopName()
              << " takes no input and no request to close a window: closing is not checked\n";
    return;
  }
  const std::optional<int> status = game_->WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after the desktop closed it";
  ASSERT_TRUE(WIFEXITED(*status)) << "the game was ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "the game's exit status";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::vector<std::string> names = e2e::DesktopNames();
  if (argc != 2 || std::find(names.begin(), names.end(), argv[1]) == names.end()) {
    std::cerr << "usage: desktop_e2e_test DESKTOP, one of:";
    for (const std::string& name : names) std::cerr << " " << name;
    std::cerr << "\n";
    return 2;
  }
  DesktopName() = argv[1];
  return RUN_ALL_TESTS();
}
