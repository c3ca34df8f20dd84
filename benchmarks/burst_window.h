// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What the native programs clicked beside the game share: the burst they start on a click, and
// the floors' X window (floor_x_window.h) with its loop of clicks.
//
// The burst is 100 ms of a 1 kHz square wave at half scale, mono at 48 kHz, loud from its first
// sample as the game's shot is.

#pragma once

namespace bench {

constexpr int kBurstRate = 48000;
constexpr int kBurstFrames = kBurstRate / 10;

// The burst's sample `frame` (0 to kBurstFrames - 1).
inline float BurstSample(int frame) {
  constexpr int kSquareHalfPeriod = kBurstRate / 1000 / 2;
  return (frame / kSquareHalfPeriod) % 2 == 0 ? 0.5f : -0.5f;
}

// A burst being played, on the thread that fills the stream's buffers.
class Burst {
 public:
  // Starts it again from its first sample.
  void Start() { left_ = kBurstFrames; }
  bool Playing() const { return left_ > 0; }
  // Fills `frames` samples: the burst's next ones, then silence.
  void Fill(float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
      samples[i] = left_ > 0 ? BurstSample(kBurstFrames - left_--) : 0.0f;
    }
  }

 private:
  int left_ = 0;
};

// Shows the window titled `title` and calls `on_click(data)` on the X thread at each click in
// it (as the button is released), for ever; exits, saying so as `program`, when there is no
// display.
[[noreturn]] void ShowBurstWindow(const char* program, const char* title, void (*on_click)(void*),
                                  void* data);

}  // namespace bench
