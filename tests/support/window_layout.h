// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Where the game's window puts its components, in window pixels at 96 dpi: what the built form
// is checked against in-process, and where the end-to-end tests click and look on the screen.
// The one list of the layout the tests hold; plain data, so any test can include it.

#pragma once

namespace window_layout {

struct Box {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int kClientWidth = 352;
inline constexpr int kClientHeight = 325;

inline constexpr Box kBackground{0, 0, 353, 289};
// The five targets, slot 0 to 4.
inline constexpr Box kTargets[] = {
    {168, 104, 41, 57}, {280, 24, 41, 57}, {304, 176, 41, 57}, {40, 72, 41, 57}, {8, 184, 41, 57}};
inline constexpr Box kStartButton{0, 288, 75, 25};
inline constexpr Box kMediaPlayer{360, 88, 29, 30};
inline constexpr Box kSlider{80, 288, 270, 41};

// Labels take the size of their text: only their top-left corner is laid out.
struct Corner {
  int left;
  int top;
};
inline constexpr Corner kScore{328, 264};
inline constexpr Corner kTitle{88, 128};
inline constexpr Corner kSpeedCaption{0, 312};

}  // namespace window_layout
