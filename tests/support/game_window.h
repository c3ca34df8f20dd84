// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

#include "window/form1.h"

// The game's real window, built from its stored description as the program builds it, shown
// on the offscreen platform, with a fresh score. It is Form1 while it lives; destroying it
// destroys the window and sets Form1 back to nullptr.
class GameWindow {
 public:
  // The window from the description compiled into the program.
  GameWindow();
  // The window from the description file "form1.txt" in `folder`, with its pictures read from
  // files beside it, as the program reads the ones compiled in.
  explicit GameWindow(const std::string& folder);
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
  // One tick of the game's timer, through the dispatch point the timer delivers it by.
  void Tick() const;
};

// Makes the next Randomize read `reading` as the clock.
void SetClockReading(std::uint32_t reading);
// Sets the clock so that the next tick shows slot `shown` and then hides slot `hidden`;
// returns the reading it set, for setting again with SetClockReading.
std::uint32_t ArrangeNextTick(int shown, int hidden);
