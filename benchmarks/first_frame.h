// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Starting a program on the private X server and timing its first painted frame, seen from
// outside: once its window is mapped, a few rows of it are read back from the server until
// they show the background picture.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "proc_usage.h"
#include "screen_watch.h"

namespace bench {

// The game's window, and where its background lies in it.
constexpr int kGameWidth = 352;
constexpr int kGameHeight = 325;
constexpr int kBackgroundHeight = 288;

struct Program {
  std::string label;
  std::vector<std::string> argv;
};

struct Started {
  std::unique_ptr<harness::ChildProcess> child;
  XWindow window = 0;
  double map_ms = 0;
  double frame_ms = 0;
  Memory memory;  // at the first frame
};

// Starts the program with `options` (its environment, its log in output_file) and waits for
// its first painted frame (polled every 0.25 ms, a pace the server answers without delaying
// the program's own requests). Throws std::runtime_error when no such frame comes within 20 s.
Started StartAndWaitForFrame(ScreenWatch& screen, const Program& program, const Picture& picture,
                             const harness::ChildOptions& options);

}  // namespace bench
