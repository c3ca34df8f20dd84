// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A private X server for the tests and benchmarks that run real programs, and what they do on
// it besides xdotool: a window manager, reading the screen's pixels and windows' properties,
// and asking a window to close as a window manager would.

#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/child_process.h"

typedef struct _XDisplay Display;

namespace harness {

// Xvfb on a display number it picks itself (-displayfd), so parallel runs never clash.
// Stopped, with every client's connection, when the owner goes.
class VirtualServer {
 public:
  // Starts Xvfb with one screen of the given size, logging into `log_file`; waits until it
  // accepts clients. Throws std::runtime_error with the reason when it does not come up.
  VirtualServer(int width, int height, const std::string& log_file);
  // Connects to an X server another program runs (a Wayland compositor's Xwayland), with the
  // XAUTHORITY this process has; leaves that server running when the owner goes. Throws
  // std::runtime_error when it cannot connect.
  explicit VirtualServer(const std::string& display_name);
  ~VirtualServer();
  VirtualServer(const VirtualServer&) = delete;
  VirtualServer& operator=(const VirtualServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // The pixels of `area` (root-window coordinates) as they are on the screen now.
  QImage Grab(const QRect& area) const;

  // Starts openbox on the server, with its stock settings (settings of its own are looked for
  // under `config_home`, which should be empty), logging into `log_file`; waits until it
  // manages windows. Throws std::runtime_error when it does not come up. It stops with the
  // server.
  void StartWindowManager(const std::string& config_home, const std::string& log_file);
  // Starts `argv` as the window manager, with `environment` and DISPLAY on top of the test's,
  // and waits the same way.
  void StartWindowManager(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment,
                          const std::string& log_file);

  // The size of the screen.
  QSize ScreenSize() const;

  // Starts noting the maps and moves of the root window's children: the windows themselves, or
  // the frames a window manager puts them in.
  void WatchTopLevels();

  // A map, or a move or resize, of a child of the root window.
  struct TopLevelChange {
    unsigned long window = 0;
    bool mapped = false;  // a map; otherwise `geometry` is where the window went
    QRect geometry;
  };

  // The changes noted since WatchTopLevels or the last call, in the order they came.
  std::vector<TopLevelChange> TopLevelChanges();

  // The child of the root window that holds `window`: its frame where a window manager runs.
  unsigned long TopLevelOf(unsigned long window) const;

  // The window's client area in root-window coordinates.
  QRect ClientArea(unsigned long window) const;

  // A property of 32-bit items on the window (CARDINAL, _MOTIF_WM_HINTS, ...); empty when
  // the window does not have it.
  std::vector<long> Numbers(unsigned long window, const std::string& property) const;

  // The names of the atoms in an ATOM-list property of the window.
  std::vector<std::string> AtomNames(unsigned long window, const std::string& property) const;

  // Whether the window takes part in the WM_DELETE_WINDOW protocol.
  bool AcceptsDeleteWindow(unsigned long window) const;

  // Sends the WM_DELETE_WINDOW client message a window manager sends when the user closes it.
  void SendDeleteWindow(unsigned long window) const;

  // Rings the X bell, as a program does when it beeps; a desktop that sounds it plays its bell.
  void RingBell() const;

  // The atom of that name, made if need be.
  long AtomOf(const std::string& name) const;

  // Sends the root window a client message about `window` of the given type (an EWMH request
  // such as _NET_WM_STATE or _NET_CLOSE_WINDOW), with up to five items of data; the window
  // manager acts on it as on a pager's or a taskbar's request.
  void RequestOfWindowManager(unsigned long window, const std::string& type,
                              const std::vector<long>& data) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> window_manager_;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace harness
