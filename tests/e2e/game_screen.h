// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game's window on a private X server, seen and played as a player would: found by
// its title, read by its pixels, clicked with xdotool.

#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process.h"
#include "harness/x_display.h"
#include "support/window_layout.h"

// Lets test failures show a rectangle as "x,y WIDTHxHEIGHT".
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace e2e {

using Clock = std::chrono::steady_clock;

inline QRect RectOf(const window_layout::Box& box) {
  return {box.left, box.top, box.width, box.height};
}

// What the screen shows of the window layout, in window coordinates.
inline const QRect kClientArea(0, 0, window_layout::kClientWidth, window_layout::kClientHeight);
inline const QRect kBackground(0, 0, 352, 288);  // the picture, clipped by the window
// The big caption that Start hides, as large as its text is drawn.
inline const QRect kTitle(window_layout::kTitle.left, window_layout::kTitle.top, 200, 37);
// The score label up to the window's right edge.
inline const QRect kScore(window_layout::kScore.left, window_layout::kScore.top,
                          window_layout::kClientWidth - window_layout::kScore.left, 24);
inline const QPoint kStartButton = RectOf(window_layout::kStartButton).center();
inline const QRect kTargets[] = {
    RectOf(window_layout::kTargets[0]), RectOf(window_layout::kTargets[1]),
    RectOf(window_layout::kTargets[2]), RectOf(window_layout::kTargets[3]),
    RectOf(window_layout::kTargets[4])};

// Calls `condition` every 50 ms until it holds or `timeout` has passed; whether it held.
template <typename Condition>
bool PollUntil(std::chrono::milliseconds timeout, Condition condition) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The share of pixels in `area` of `shown` that differ clearly from the background picture,
// leaving out the pixels inside `except`.
double ShareUnlikeBackground(const QImage& shown, const QImage& background, const QRect& area,
                             const QRect& except = {});

// How many pixels of `area` are pure red, as the score is drawn.
int PureRedPixels(const QImage& shown, const QRect& area);

// The first target box whose pixels show something other than the background, or -1.
int TargetUp(const QImage& shown, const QImage& background, const QRect& except = {});

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// The game's windows on `server`, the background picture it draws, and xdotool to drive them.
class GameScreen {
 public:
  // Reads the background picture from `background_file`; throws std::runtime_error when it
  // cannot.
  GameScreen(const harness::VirtualServer& server, const std::string& background_file);

  const QImage& Background() const { return background_; }

  harness::RunResult Xdotool(std::vector<std::string> arguments) const;

  // The visible top-level windows titled exactly "Marrowtide": the game's, and an error box
  // if one is up (it carries the program's title).
  std::vector<unsigned long> GameWindows() const;
  // Waits until a window titled "Marrowtide" is up, or `running` says the game ended, or
  // `timeout` has passed; puts the windows seen last into `windows`. Whether it did not time
  // out.
  bool WaitForGameWindows(std::chrono::milliseconds timeout, const std::function<bool()>& running,
                          std::vector<unsigned long>* windows) const;
  Geometry GeometryOf(unsigned long window) const;

  // Where the game window's client area lies on the screen, for the calls below.
  void SetWindowOrigin(QPoint origin) { origin_ = origin; }
  QImage GrabWindow() const;
  // Waits until the window steadily shows the background picture (the title aside) and puts
  // that picture into `shown`; false if it does not within 10 s.
  bool WaitUntilPainted(QImage* shown) const;
  // A left click at a point of the window; whether xdotool managed it.
  bool ClickAt(const QPoint& in_window) const;

  // Clicks targets as they come up until a click scores (the red score changes), or until
  // `deadline`, or until `running` says the game ended. A tick may take a target down between
  // seeing and clicking it, so a miss is tried again with the next target. `on_target` sees
  // each picture with a target up before it is clicked. Returns the clicks made; `scored`
  // says whether one scored.
  int HitATarget(Clock::time_point deadline, const std::function<bool()>& running, bool* scored,
                 const std::function<void(const QImage&)>& on_target = {}) const;

 private:
  const harness::VirtualServer& server_;
  QImage background_;
  QPoint origin_;
};

}  // namespace e2e
