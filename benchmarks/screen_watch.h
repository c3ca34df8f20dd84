// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The benchmarks' own connection to the X server the programs run on: told when top-level
// windows are mapped, reads their pixels back, and clicks with XTest at a known time.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long XWindow;

namespace bench {

// The monotonic clock in nanoseconds, the one every benchmark time is taken on.
std::int64_t NowNs();

// A decoded JPEG, 8-bit RGB, to compare a window's pixels with.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// Decodes the JPEG file at `path`; throws std::runtime_error when it cannot be read.
Picture DecodePicture(const std::string& path);

class ScreenWatch {
 public:
  // Connects to `display_name`; throws std::runtime_error when it cannot.
  explicit ScreenWatch(const std::string& display_name);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Forgets the notices received so far.
  void Drain();

  // Waits for the next top-level window of the given size to be mapped, by itself or inside
  // the frame a window manager gives it; 0 on timeout.
  XWindow WaitForMap(int width, int height, std::int64_t deadline_ns);

  // The window's top-left corner on the screen.
  void Origin(XWindow window, int* x, int* y);

  // Whether the sampled rows of the window, `width` pixels each, show the picture.
  bool ShowsPicture(XWindow window, const Picture& picture, const std::vector<int>& rows,
                    int width);

  // Whether the window's `width` x `height` box at (x, y) differs visibly from the picture.
  bool DiffersFromPicture(XWindow window, const Picture& picture, int x, int y, int width,
                          int height);

  // A strip of the window's pixels, to tell whether something in it changed.
  std::vector<unsigned long> Strip(XWindow window, int x, int y, int width, int height);

  // Moves the pointer to (x, y) on the screen, then presses and releases the left button
  // there; returns the monotonic time just before the press was sent. `sent_within_ns` gets
  // how long the server took to confirm it had the press (a round trip): the click's own
  // uncertainty.
  std::int64_t Click(int x, int y, std::int64_t* sent_within_ns = nullptr);

 private:
  Display* display_ = nullptr;
  XWindow root_ = 0;
};

}  // namespace bench
