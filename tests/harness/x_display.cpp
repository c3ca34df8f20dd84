// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "harness/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the process on any protocol error; the test reports it instead.
int last_x_error = 0;
// Drives one X server over a single Xlib connection: an Xvfb started here, or a server already
// running under a given name. Its methods inspect windows, copy screen pixels into a QImage and
// send the messages a window manager or taskbar would. Both constructors install this error
// handler, which is process-wide, before they connect; it stores the code in last_x_error and lets
// the program go on. Because Xlib buffers requests, the methods that send messages clear that
// variable, send, call XSync and only then read it.
int RecordXError(Display*, XErrorEvent* event) {
  last_x_error = event->error_code;
  return 0;
}

// Scales one colour channel to 0..255 whatever its width. For mask 0xf800 and pixel 0x8000 the
// shift is 11 and the top value 31, so 16 * 255 / 31 gives 131. The early return for a zero mask
// is needed because the search for its lowest set bit would not end.
int ChannelOf(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255u / top);
}

}  // namespace

VirtualServer::VirtualServer(int width, int height, const std::string& log_file) {
  ChildOptions options;
  options.output_file = log_file;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb picks a free display number itself and writes it to the descriptor, so parallel runs need
  // not agree on numbers. With -noreset it keeps its state when the last client disconnects.
  ReportingServer started = StartReportingServer(
      {"Xvfb", "-displayfd", "{fd}", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      options, std::chrono::seconds(20));
  // Taken over before the checks below, so that an exception from them still ends Xvfb through the
  // member's destructor.
  server_ = std::move(started.process);
  const std::string number = started.line;
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not report a display within 20 s; its log:\n" +
                             ReadTextFile(log_file));
  }
  name_ = ":" + number;
  XSetErrorHandler(RecordXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

// Leaves server_ empty, so the destructor closes the connection but does not stop this server.
VirtualServer::VirtualServer(const std::string& display_name) : name_(display_name) {
  XSetErrorHandler(RecordXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to the X server " + name_);
}

VirtualServer::~VirtualServer() {
  // The connection closes while the server still runs, because Xlib ends the process when it finds
  // a connection broken. The window manager is a client as well, so it stops before the server.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (window_manager_) window_manager_->Stop(std::chrono::seconds(5));
  if (server_) server_->Stop(std::chrono::seconds(5));
}

void VirtualServer::StartWindowManager(const std::string& config_home,
                                       const std::string& log_file) {
  StartWindowManager({"openbox", "--sm-disable"}, {{"XDG_CONFIG_HOME", config_home}}, log_file);
}

void VirtualServer::StartWindowManager(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       const std::string& log_file) {
  ChildOptions options;
  options.environment = environment;
  // Set after the caller's variables are copied, so a DISPLAY among them cannot send the window
  // manager to another server.
  options.environment["DISPLAY"] = name_;
  options.output_file = log_file;
  window_manager_ = std::make_unique<ChildProcess>(argv, options);
  // A window manager that has taken over names its check window on the root window.
  const Window root = DefaultRootWindow(display_);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Numbers(root, "_NET_SUPPORTING_WM_CHECK").empty()) {
    // Gives up at once when the process has ended, without waiting out the 20 s. The window
    // manager stays in its member and is stopped by the destructor.
    if (!window_manager_->Running() || Clock::now() >= deadline) {
      throw std::runtime_error(argv.front() +
                               " did not take over the X server within 20 s; its log:\n" +
                               ReadTextFile(log_file));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

QSize VirtualServer::ScreenSize() const {
  const int screen = DefaultScreen(display_);
  return QSize(DisplayWidth(display_, screen), DisplayHeight(display_, screen));
}

// The mask on the root window reports changes to its direct children only. After the XSync the
// server has processed the request, so changes that follow this call are reported.
void VirtualServer::WatchTopLevels() {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

std::vector<VirtualServer::TopLevelChange> VirtualServer::TopLevelChanges() {
  // Brings in every event the server generated before this point, so the loop sees them all
  // without blocking. Each call empties the queue, and events of other types are dropped.
  XSync(display_, False);
  std::vector<TopLevelChange> changes;
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == MapNotify) {
      changes.push_back({event.xmap.window, true, {}});
    } else if (event.type == ConfigureNotify) {
      const XConfigureEvent& moved = event.xconfigure;
      changes.push_back({moved.window, false, QRect(moved.x, moved.y, moved.width, moved.height)});
    }
  }
  return changes;
}

// Climbs from parent to parent until the next one is the root. Under a window manager that puts
// clients into frames the result is the frame; otherwise it can be the window itself. The root
// window has no parent, so passing it ends in the exception.
unsigned long VirtualServer::TopLevelOf(unsigned long window) const {
  const Window root = DefaultRootWindow(display_);
  for (;;) {
    Window tree_root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &tree_root, &parent, &children, &count) == 0) {
      throw std::runtime_error("no such window " + std::to_string(window));
    }
    if (children != nullptr) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
}

QRect VirtualServer::ClientArea(unsigned long window) const {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    throw std::runtime_error("no such window " + std::to_string(window));
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a frame. Translating
  // the window's own origin gives screen coordinates: a client at (4, 24) in a borderless frame at
  // (100, 50) gives (104, 74).
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return QRect(x, y, attributes.width, attributes.height);
}

std::vector<long> VirtualServer::Numbers(unsigned long window, const std::string& property) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<long> numbers;
  // Reads at most 1024 items and ignores any beyond them. A property that is missing has format 0,
  // and so gives an empty list like one whose items are not 32 bits wide.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, property.c_str(), False), 0, 1024,
                         False, AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
      format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const long*>(data);
    numbers.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return numbers;
}

std::vector<std::string> VirtualServer::AtomNames(unsigned long window,
                                                  const std::string& property) const {
  std::vector<std::string> names;
  for (long atom : Numbers(window, property)) {
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    // XGetAtomName returns null for a number that is no atom; it is left out, so the result can be
    // shorter than the property.
    if (name == nullptr) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

QImage VirtualServer::Grab(const QRect& area) const {
  const int screen = DefaultScreen(display_);
  // XGetImage fails for an area that reaches beyond the root window, so only the part on the
  // screen is fetched. The result keeps the requested size, with the rest black.
  const QRect visible = area.intersected(
      QRect(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)));
  QImage result(area.size(), QImage::Format_RGB32);
  result.fill(Qt::black);
  if (visible.isEmpty()) return result;
  last_x_error = 0;
  XImage* image = XGetImage(display_, RootWindow(display_, screen), visible.x(), visible.y(),
                            static_cast<unsigned>(visible.width()),
                            static_cast<unsigned>(visible.height()), AllPlanes, ZPixmap);
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed (X error " + std::to_string(last_x_error) + ")");
  }
  for (int y = 0; y < visible.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(visible.y() - area.y() + y));
    for (int x = 0; x < visible.width(); ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Moves the pixel to its place in the requested area: with area.x() at -10 and visible.x()
      // at 0, the first fetched column lands in column 10.
      line[visible.x() - area.x() + x] =
          qRgb(ChannelOf(pixel, image->red_mask), ChannelOf(pixel, image->green_mask),
               ChannelOf(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return result;
}

bool VirtualServer::AcceptsDeleteWindow(unsigned long window) const {
  const Atom wm_delete = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  // Returns zero when the window has no WM_PROTOCOLS property, and then there is no list to free.
  if (XGetWMProtocols(display_, window, &protocols, &count) != 0) {
    for (int i = 0; i < count; ++i) found = found || protocols[i] == wm_delete;
    XFree(protocols);
  }
  return found;
}

void VirtualServer::SendDeleteWindow(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  last_x_error = 0;
  // No event mask: delivered to the client that created the window, as from a window manager.
  XSendEvent(display_, window, False, NoEventMask, &event);
  // Waits until the server has handled the message, so that an error such as a bad window has
  // reached the handler. It does not wait for the client to act on the message.
  XSync(display_, False);
  if (last_x_error != 0) {
    throw std::runtime_error("sending WM_DELETE_WINDOW failed (X error " +
                             std::to_string(last_x_error) + ")");
  }
}

void VirtualServer::RingBell() const {
  // Zero percent rings at the base volume set for the keyboard bell.
  XBell(display_, 0);
  XSync(display_, False);
}

// Creates the atom if it does not exist yet. The result is a long so that it can go straight into
// the data of RequestOfWindowManager.
long VirtualServer::AtomOf(const std::string& name) const {
  return static_cast<long>(XInternAtom(display_, name.c_str(), False));
}

void VirtualServer::RequestOfWindowManager(unsigned long window, const std::string& type,
                                           const std::vector<long>& data) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, type.c_str(), False);
  event.xclient.format = 32;
  // A client message carries five 32-bit items: further ones are ignored, and missing ones stay
  // zero from the initialisation.
  for (size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
  last_x_error = 0;
  // As the EWMH asks of pagers and taskbars: to the root window, for the window manager.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
  if (last_x_error != 0) {
    throw std::runtime_error("sending " + type + " failed (X error " +
                             std::to_string(last_x_error) + ")");
  }
}

}  // namespace harness
