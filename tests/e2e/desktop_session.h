// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The desktops players run, each started headless in a private folder for one test: X11 window
// managers on a private Xvfb, and Wayland compositors with and without their Xwayland. What a
// test asks of a desktop, it asks as the desktop's own panels and shortcuts would.

#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/x_display.h"

namespace e2e {

// Where the game's window is: on an X server (Xvfb's, or a compositor's Xwayland) or a native
// Wayland client's.
enum class WindowSystem { kX11, kWayland };

// The compositor's own account of a native Wayland window.
struct WaylandView {
  std::string title;
  QSize size;  // the window's content, without decorations
  bool fullscreen = false;
  // Where the screen shows the room the compositor keeps for that content, which may be larger
  // than it; empty where the compositor does not tell.
  QRect room;
};

class Desktop {
 public:
  virtual ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  const std::string& Name() const { return name_; }
  // Where the game started in this session puts its window.
  WindowSystem GameWindowSystem() const { return window_system_; }
  // What the session gives the programs started in it (DISPLAY, WAYLAND_DISPLAY, the session's
  // type and desktop), and what it takes from the test's own environment.
  const std::map<std::string, std::string>& SessionEnvironment() const { return environment_; }
  const std::vector<std::string>& UnsetEnvironment() const { return unset_; }
  // The session's X server; null where it has none.
  harness::VirtualServer* XServer() const { return x_server_.get(); }

  // Native Wayland: whether the compositor tells of its windows, and its view of the window of
  // process `pid`, or nullopt while it has none.
  virtual bool TellsViews() const { return false; }
  virtual std::optional<WaylandView> ViewOf(pid_t pid) const;
  // Native Wayland: asks the compositor to make the window of `pid` the given size, fullscreen
  // or maximized, as its own controls do; false where it takes no such request.
  virtual bool RequestSize(pid_t pid, QSize size);
  virtual bool RequestFullscreen(pid_t pid);
  virtual bool RequestMaximize(pid_t pid);
  // Asks the compositor to tile the window of `pid` (on Wayland or on its Xwayland), as its own
  // floating toggle does; false where it tiles no windows.
  virtual bool RequestTiling(pid_t pid);
  // What the screen shows in `area`, read as the desktop's own screenshot tool reads it; nullopt
  // where the test has no way to read it. Throws std::runtime_error where the way fails.
  virtual std::optional<QImage> Shot(const QRect& area) const;
  // Asks the desktop to close the game's window (`x_window` where it is on X) as its close
  // button does; false where it takes no such request.
  virtual bool RequestClose(pid_t pid, unsigned long x_window);

  // Everything its programs wrote, for a failure message.
  std::string Logs() const;

 protected:
  Desktop(std::string name, WindowSystem window_system, std::string folder);
  // Starts a program of the desktop with `environment` on top of the test's, logging into
  // `log_name` in the folder; it is stopped with the desktop, last started first.
  harness::ChildProcess& Launch(const std::string& log_name, const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& environment);
  // Connects x_server_ to the session's X server, or throws with the logs.
  void ConnectToX(const std::string& display);
  // Waits until the file `path` holds a line; its text, or throws with the logs.
  std::string WaitForLine(const std::string& path, const std::string& what) const;

  std::string name_;
  WindowSystem window_system_;
  std::string folder_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> unset_;
  std::vector<std::string> logs_;
  std::vector<std::unique_ptr<harness::ChildProcess>> programs_;
  std::unique_ptr<harness::VirtualServer> x_server_;
};

// The desktops the suite checks: openbox, xfwm4, kwin_x11, mutter-xwayland, mutter-wayland,
// sway-xwayland, sway-wayland, weston.
std::vector<std::string> DesktopNames();

// Starts the desktop `name` headless with a 1280x1024 screen, its files in `folder` (fresh and
// empty), its session bus at `session_bus`; `sound` (the variables that lead to a sound server)
// goes to the compositor's environment where it plays sounds of its own (mutter's). Throws
// std::runtime_error with the reason and its logs when it does not come up.
std::unique_ptr<Desktop> StartDesktop(const std::string& name, const std::string& folder,
                                      const std::string& session_bus,
                                      const std::map<std::string, std::string>& sound = {});

}  // namespace e2e
