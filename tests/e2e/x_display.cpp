// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the process on any protocol error; the test reports it instead.
int last_x_error = 0;
// Returning lets the caller go on after a protocol error. Only the code is kept and a later error
// overwrites it, so Grab and SendDeleteWindow zero last_x_error just before the request they
// judge.
int RecordXError(Display*, XErrorEvent* event) {
  last_x_error = event->error_code;
  return 0;
}

// Reads the display number Xvfb writes once it accepts clients; empty on EOF or timeout.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    // Worked out anew on each pass, so interrupted polls and partial reads use up the same
    // deadline instead of restarting the timeout.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means every write end of the pipe is closed, as when the server ends early; no
    // newline can come any more, so waiting longer is pointless.
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
  text.resize(text.find('\n'));
  return text;
}

// Scales one colour channel of a pixel to 0..255, whatever its width in the mask. With mask 0xf800
// the shift is 11 and top is 31, so a raw 31 gives 255 and a raw 16 gives 16 * 255 / 31 = 131. A
// zero mask has to return first, since the shift loop would find no set bit to stop at.
int ChannelOf(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255u / top);
}

}  // namespace

VirtualServer::VirtualServer(int width, int height, const std::string& log_file) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  ChildOptions options;
  options.output_file = log_file;
  options.inherited_fd = ready[1];
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  try {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                 screen, "-nolisten", "tcp", "-noreset"},
        options);
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    throw;
  }
  // The parent's copy of the write end must go before the read: while it is open, a server that
  // dies never shows as EOF and the wait lasts the full 20 s.
  close(ready[1]);
  const std::string number = ReadDisplayNumber(ready[0], std::chrono::seconds(20));
  close(ready[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not report a display within 20 s; its log:\n" +
                             ReadTextFile(log_file));
  }
  name_ = ":" + number;
  // Xlib keeps one error handler for the whole process, so this replaces the default for every
  // connection, including the one opened next.
  XSetErrorHandler(RecordXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

VirtualServer::~VirtualServer() {
  // The connection is closed while the server still runs; Xlib ends the process by default when it
  // finds its server gone.
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_) server_->Stop(std::chrono::seconds(5));
}

QImage VirtualServer::Grab(const QRect& area) const {
  const int screen = DefaultScreen(display_);
  // XGetImage fails if any part of the rectangle lies off the root window, so only the part on the
  // screen is read. The result keeps the full size of `area`, black elsewhere. For an area at x =
  // -10, 50 wide, columns 0 to 39 of the screen land in columns 10 to 49 of the result.
  const QRect visible =
      area.intersected(QRect(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)));
  QImage result(area.size(), QImage::Format_RGB32);
  result.fill(Qt::black);
  if (visible.isEmpty()) return result;
  last_x_error = 0;
  XImage* image = XGetImage(display_, RootWindow(display_, screen), visible.x(), visible.y(),
                            static_cast<unsigned>(visible.width()),
                            static_cast<unsigned>(visible.height()), AllPlanes, ZPixmap);
  // XGetImage waits for the server's reply, so an error has already reached RecordXError by now
  // and no XSync is needed.
  if (image == nullptr) {
    throw std::runtime_error("XGetImage failed (X error " + std::to_string(last_x_error) + ")");
  }
  for (int y = 0; y < visible.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(visible.y() - area.y() + y));
    for (int x = 0; x < visible.width(); ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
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
  // Zero means the window has no readable WM_PROTOCOLS list; nothing was allocated then, so XFree
  // belongs to the success branch only.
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
  // XSendEvent only queues the request. The round trip makes the server handle it and brings back
  // an error, such as one for a window already gone, before last_x_error is read.
  XSync(display_, False);
  if (last_x_error != 0) {
    throw std::runtime_error("sending WM_DELETE_WINDOW failed (X error " +
                             std::to_string(last_x_error) + ")");
  }
}

}  // namespace e2e
