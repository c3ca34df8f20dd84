// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A private desktop session for the tests that read a program through AT-SPI, as a screen
// reader does: a session bus of its own and the accessibility bus launched on it.

#pragma once

#include <memory>
#include <string>

#include "harness/child_process.h"

namespace harness {

// dbus-daemon on a private address, and at-spi-bus-launcher on that bus, so nothing reaches the
// desktop the tests run in. Programs given SessionAddress() as DBUS_SESSION_BUS_ADDRESS find the
// accessibility bus there; its registry starts when first asked for. Stopped when the owner goes.
class AccessibilityBus {
 public:
  // Starts both, logging into files in `log_folder`; waits until the accessibility bus gives its
  // address. Throws std::runtime_error with the reason and the logs when either does not come up.
  explicit AccessibilityBus(const std::string& log_folder);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  const std::string& SessionAddress() const { return session_address_; }
  const std::string& AccessibilityAddress() const { return accessibility_address_; }
  // What the two have written so far.
  std::string Logs() const;

 private:
  std::string log_folder_;
  std::unique_ptr<ChildProcess> session_bus_;
  std::unique_ptr<ChildProcess> launcher_;
  std::string session_address_;
  std::string accessibility_address_;
};

}  // namespace harness
