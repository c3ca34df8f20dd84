// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/wake_up_p.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ground/exceptions.h"

WakeUp::WakeUp() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) {
    throw EMCIDeviceError(std::string("The sound could not be given a wake-up: ") +
                          std::strerror(errno));
  }
}

WakeUp::~WakeUp() { close(fd_); }

void WakeUp::Signal() const noexcept {
  const std::uint64_t one = 1;
  // Fails only when the count is full, and then the reader is woken all the same.
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

std::uint64_t WakeUp::Take() const noexcept {
  std::uint64_t count = 0;
  // Fails with EAGAIN when nothing was signalled.
  return read(fd_, &count, sizeof count) == sizeof count ? count : 0;
}
