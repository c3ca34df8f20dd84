// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// A rectangle in pixels: top-left corner and size. An empty rectangle (zero or negative
// width or height) contains no point.
struct TRect {
  int left;
  int top;
  int width;
  int height;

  // Whether the pixel at (x, y) lies inside: left <= x < left + width, likewise for y.
  bool Contains(int x, int y) const {
    return x >= left && y >= top &&
           static_cast<long long>(x) < static_cast<long long>(left) + width &&
           static_cast<long long>(y) < static_cast<long long>(top) + height;
  }
};
