// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "burst_window.h"

#include "floor_x_window.h"

namespace bench {

// Blocks in XNextEvent between clicks and runs on_click on the calling thread, so a slow callback
// delays the clicks queued behind it.
void ShowBurstWindow(const char* program, const char* title, void (*on_click)(void*), void* data) {
  Display* display = OpenFloorWindow(program, title);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ButtonRelease) on_click(data);
  }
}

}  // namespace bench
