// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "screen_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

namespace bench {

namespace {

int x_errors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

}  // namespace

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Picture DecodePicture(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read " + path);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Picture picture;
  picture.width = static_cast<int>(cinfo.output_width);
  picture.height = static_cast<int>(cinfo.output_height);
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &picture.rgb[static_cast<size_t>(cinfo.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return picture;
}

ScreenWatch::ScreenWatch(const std::string& display_name) {
  XSetErrorHandler(CountXError);
  display_ = XOpenDisplay(display_name.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display_name);
  root_ = DefaultRootWindow(display_);
  // Told of every top-level window mapped.
  XSelectInput(display_, root_, SubstructureNotifyMask);
  XSync(display_, True);
}

ScreenWatch::~ScreenWatch() { XCloseDisplay(display_); }

void ScreenWatch::Drain() { XSync(display_, True); }

namespace {

// Whether the window has a title (WM_NAME): a program's window has, the windows a window
// manager's frame is made of have not.
bool HasTitle(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  XFree(name);
  return true;
}

// `window` or a window inside it, down to `depth` levels, that is viewable, of the given size
// and titled; 0 when there is none. A window manager maps its frame with the program's window
// in it, beside windows of its own of the same size.
Window ViewableOfSize(Display* display, Window window, int width, int height, int depth) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 0;
  if (attributes.map_state != IsViewable) return 0;
  if (attributes.width == width && attributes.height == height && HasTitle(display, window))
    return window;
  if (depth == 0) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i)
    found = ViewableOfSize(display, children[i], width, height, depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

XWindow ScreenWatch::WaitForMap(int width, int height, std::int64_t deadline_ns) {
  // Top-level windows mapped since the call: the program's own, or the frames a window
  // manager puts it in, where the program's window may become viewable a moment later.
  std::vector<Window> mapped;
  while (NowNs() < deadline_ns) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect)
        mapped.push_back(event.xmap.window);
    }
    x_errors = 0;
    for (Window top : mapped) {
      const Window found = ViewableOfSize(display_, top, width, height, 3);
      if (found != 0 && x_errors == 0) return found;
    }
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    poll(&readable, 1, mapped.empty() ? 5 : 1);
  }
  return 0;
}

void ScreenWatch::Origin(XWindow window, int* x, int* y) {
  Window child;
  XTranslateCoordinates(display_, window, root_, 0, 0, x, y, &child);
}

bool ScreenWatch::ShowsPicture(XWindow window, const Picture& picture, const std::vector<int>& rows,
                               int width) {
  for (int y : rows) {
    if (DiffersFromPicture(window, picture, 0, y, width, 1)) return false;
  }
  return true;
}

bool ScreenWatch::DiffersFromPicture(XWindow window, const Picture& picture, int x, int y,
                                     int width, int height) {
  x_errors = 0;
  XImage* image = XGetImage(display_, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr || x_errors != 0) {
    if (image != nullptr) XDestroyImage(image);
    return true;
  }
  int unlike = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 4; i < width - 4; i += 8) {
      const unsigned long pixel = XGetPixel(image, i, j);
      const unsigned char* want = picture.At(x + i, y + j);
      const int difference = std::abs(static_cast<int>((pixel >> 16) & 0xff) - want[0]) +
                             std::abs(static_cast<int>((pixel >> 8) & 0xff) - want[1]) +
                             std::abs(static_cast<int>(pixel & 0xff) - want[2]);
      if (difference > 60) ++unlike;
    }
  }
  XDestroyImage(image);
  return unlike > 0;
}

std::vector<unsigned long> ScreenWatch::Strip(XWindow window, int x, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display_, window, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

std::int64_t ScreenWatch::Click(int x, int y, std::int64_t* sent_within_ns) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  const std::int64_t pressed = NowNs();
  XSync(display_, False);
  if (sent_within_ns != nullptr) *sent_within_ns = NowNs() - pressed;
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  return pressed;
}

}  // namespace bench
