// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A private X server for the end-to-end test and what the test does on it besides xdotool:
// reading the screen's pixels and asking a window to close as a window manager would.

#pragma once

#include <QImage>
#include <QRect>
#include <memory>
#include <string>

#include "child_process.h"

typedef struct _XDisplay Display;

namespace e2e {

// Xvfb on a display number it picks itself (-displayfd), so parallel runs never clash.
// Stopped, with every client's connection, when the owner goes.
class VirtualServer {
 public:
  // Starts Xvfb with one screen of the given size, logging into `log_file`; waits until it
  // accepts clients. Throws std::runtime_error with the reason when it does not come up.
  VirtualServer(int width, int height, const std::string& log_file);
  ~VirtualServer();
  VirtualServer(const VirtualServer&) = delete;
  VirtualServer& operator=(const VirtualServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // The pixels of `area` (root-window coordinates) as they are on the screen now.
  QImage Grab(const QRect& area) const;

  // Whether the window takes part in the WM_DELETE_WINDOW protocol.
  bool AcceptsDeleteWindow(unsigned long window) const;

  // Sends the WM_DELETE_WINDOW client message a window manager sends when the user closes it.
  void SendDeleteWindow(unsigned long window) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace e2e
