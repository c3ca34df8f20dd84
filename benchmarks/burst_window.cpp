// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "burst_window.h"

#include "floor_x_window.h"

namespace bench {

void ShowBurstWindow(const char* program, const char* title, void (*on_press)(void*), void* data) {
  Display* display = OpenFloorWindow(program, title);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ButtonPress) on_press(data);
  }
}

}  // namespace bench
