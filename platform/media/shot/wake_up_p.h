// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

// A counted wake-up from any thread to one that polls a file descriptor (an eventfd): the
// stream's thread signals, and the UI thread's event loop watches Fd() and takes the count.
// Signal takes no lock, allocates nothing and calls no Qt, so a real-time callback may call it.
class WakeUp {
 public:
  // Throws EMCIDeviceError when the system has no descriptor to give.
  WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;
  ~WakeUp();

  // Any thread: one more wake-up.
  void Signal() const noexcept;
  // The polling thread: the wake-ups signalled since the last Take, 0 when none.
  std::uint64_t Take() const noexcept;
  // Readable while a wake-up is waiting.
  int Fd() const { return fd_; }

 private:
  int fd_;
};
