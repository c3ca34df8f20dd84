// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "e2e/game_screen.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Clearly different pixels: the sum of the three channel differences is larger than this,
// far beyond what two JPEG decoders disagree by.
constexpr int kDifferent = 60;

// Alpha is ignored and the limit is exclusive: a difference of 20 in each channel sums to 60 and
// still counts as the same, while 21, 20 and 20 counts as different.
bool Differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
             std::abs(qBlue(a) - qBlue(b)) >
         kDifferent;
}

}  // namespace

// Compares pixels at the same coordinates in both pictures, so `shown` must be laid out like the
// background, with its origin at the client area's top left corner. QRect's right() and bottom()
// are the last pixels inside, hence the <= in the loops.
double ShareUnlikeBackground(const QImage& shown, const QImage& background, const QRect& area,
                             const QRect& except) {
  int counted = 0;
  int unlike = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (except.contains(x, y)) continue;
      ++counted;
      if (Differs(shown.pixel(x, y), background.pixel(x, y))) ++unlike;
    }
  }
  // When `except` covers the whole area nothing is counted, and the area passes as background
  // instead of dividing by zero.
  return counted == 0 ? 0.0 : static_cast<double>(unlike) / counted;
}

int PureRedPixels(const QImage& shown, const QRect& area) {
  int red = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      // The mask drops alpha. Only exact 255, 0, 0 counts, so blended edge pixels of red text do
      // not.
      if ((shown.pixel(x, y) & 0xffffffu) == 0xff0000u) ++red;
    }
  }
  return red;
}

// A target covers about 40% of its box with pixels unlike the background; an empty box none.
int TargetUp(const QImage& shown, const QImage& background, const QRect& except) {
  for (int slot = 0; slot < 5; ++slot) {
    // The limit is half of a target's usual 40%, which leaves room for a partly covered box. With
    // several targets up, the lowest slot wins.
    if (ShareUnlikeBackground(shown, background, kTargets[slot], except) > 0.2) return slot;
  }
  return -1;
}

GameScreen::GameScreen(const harness::VirtualServer& server, const std::string& background_file)
    : server_(server),
      background_(
          QImage(QString::fromStdString(background_file)).convertToFormat(QImage::Format_RGB32)) {
  // A picture that fails to load is a null QImage of size 0 x 0, so this one check catches both an
  // unreadable file and one of the wrong size.
  if (background_.size() != kBackground.size()) {
    throw std::runtime_error("cannot read the background picture " + background_file);
  }
}

harness::RunResult GameScreen::Xdotool(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), "xdotool");
  harness::ChildOptions options;
  options.environment = {{"DISPLAY", server_.Name()}};
  return harness::Run(arguments, options, seconds(10));
}

std::vector<unsigned long> GameScreen::GameWindows() const {
  // The anchors demand the exact title. An error box with that same title is listed too, which is
  // how the tests notice one.
  const harness::RunResult found = Xdotool({"search", "--onlyvisible", "--name", "^Marrowtide$"});
  std::vector<unsigned long> windows;
  std::istringstream lines(found.output);
  unsigned long window = 0;
  while (lines >> window) windows.push_back(window);
  return windows;
}

bool GameScreen::WaitForGameWindows(milliseconds timeout, const std::function<bool()>& running,
                                    std::vector<unsigned long>* windows) const {
  return PollUntil(timeout, [&] {
    *windows = GameWindows();
    // The wait also succeeds when the game has ended, possibly with an empty list, so callers must
    // check that it still runs.
    return !windows->empty() || !running();
  });
}

Geometry GameScreen::GeometryOf(unsigned long window) const {
  const harness::RunResult shown =
      Xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
  Geometry geometry;
  std::istringstream lines(shown.output);
  std::string line;
  while (std::getline(lines, line)) {
    // Each line has the form NAME=value: "WIDTH=352" splits into WIDTH and 352. Names not listed
    // below are skipped.
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") geometry.x = value;
    if (name == "Y") geometry.y = value;
    if (name == "WIDTH") geometry.width = value;
    if (name == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

QImage GameScreen::GrabWindow() const {
  // The caller must have given the window's position through SetWindowOrigin, or the grab shows
  // another part of the screen.
  return server_.Grab(kClientArea.translated(origin_.x(), origin_.y()));
}

bool GameScreen::WaitUntilPainted(QImage* shown) const {
  QImage previous;
  return PollUntil(seconds(10), [&] {
    const QImage now = GrabWindow();
    // Two grabs in a row must be identical, so a half-painted window does not pass. The title is
    // left out because it is drawn over the picture.
    const bool steady =
        now == previous && ShareUnlikeBackground(now, background_, kBackground, kTitle) < 0.01;
    previous = now;
    if (steady) *shown = now;
    return steady;
  });
}

bool GameScreen::ClickAt(const QPoint& in_window) const {
  const QPoint on_screen = origin_ + in_window;
  return Xdotool({"mousemove", std::to_string(on_screen.x()), std::to_string(on_screen.y()),
                  "click", "1"})
             .exit_code == 0;
}

// Each round waits for a target, clicks its centre and gives the score 3 s to appear; a miss
// starts another round. The deadline is checked between rounds, so the last wait for a score may
// run past it.
int GameScreen::HitATarget(Clock::time_point deadline, const std::function<bool()>& running,
                           bool* scored,
                           const std::function<void(const QImage&)>& on_target) const {
  *scored = false;
  int clicks = 0;
  while (!*scored && Clock::now() < deadline) {
    int slot = -1;
    QImage with_target;
    PollUntil(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), [&] {
      with_target = GrabWindow();
      slot = TargetUp(with_target, background_);
      return slot >= 0 || !running();
    });
    if (slot < 0 || !running()) break;
    if (on_target) on_target(with_target);
    // Taken from the same grab that showed the target, so a score already there is not mistaken
    // for a new hit.
    const QImage score_before = with_target.copy(kScore);
    if (!ClickAt(kTargets[slot].center())) break;
    ++clicks;
    *scored =
        PollUntil(seconds(3),
                  [&] {
                    const QImage score = GrabWindow().copy(kScore);
                    // The game's end stops the polling early; the running() check after it keeps
                    // that from counting as a score.
                    return (score != score_before && PureRedPixels(score, score.rect()) > 0) ||
                           !running();
                  }) &&
        running();
  }
  return clicks;
}

}  // namespace e2e
