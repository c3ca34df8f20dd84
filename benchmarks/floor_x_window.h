// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The sound floors' window: 200x120 at the screen's top-left corner, plain white, asking for
// button releases only: a click is answered as it ends, as the game's targets answer it.

#pragma once

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Opens the display and maps the window titled `title`; exits, saying so as `program`, when
// there is no display.
inline Display* OpenFloorWindow(const char* program, const char* title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", program);
    std::exit(1);
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 120, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, title);
  XSelectInput(display, window, ButtonReleaseMask);
  XMapWindow(display, window);
  XFlush(display);
  return display;
}

}  // namespace bench
