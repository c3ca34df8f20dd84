// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

#include "window/form1.h"

// The game's real window, built from its stored description as the program builds it, shown
// on the offscreen platform, with a fresh score. Destroying it destroys the window.
class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  TForm1& form() const { return *Form1; }

  // The picture of target slot 0..4.
  TImage* Target(int slot) const;
  bool TargetUp(int slot) const;

  // A left click (press and release) at (x, y) of the client area.
  void ClickAt(int x, int y) const;
  // A click in the middle of target slot 0..4's box.
  void ClickTarget(int slot) const;
  void PressStart() const;
  // One tick of the game's timer, as the timer delivers it.
  void Tick() const;
};

// Makes the next Randomize read `reading` as the clock.
void SetClockReading(std::uint32_t reading);
// Sets the clock to a reading after which a tick shows slot `shown` and then hides slot
// `hidden`, and returns that reading.
std::uint32_t ClockReadingFor(int shown, int hidden);
