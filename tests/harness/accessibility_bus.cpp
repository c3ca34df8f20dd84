// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "harness/accessibility_bus.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Where Debian's at-spi2-core puts the launcher; it is not on PATH.
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// Asks the session bus, as `args`; the reply's text without the surrounding blanks, or empty
// when the call fails.
std::string Ask(const std::string& session_address, std::vector<std::string> args) {
  args.insert(args.begin(), {"dbus-send", "--bus=" + session_address, "--print-reply=literal"});
  const RunResult reply = Run(args, {}, std::chrono::seconds(5));
  if (reply.exit_code != 0) return {};
  const auto begin = reply.output.find_first_not_of(" \t\n");
  const auto end = reply.output.find_last_not_of(" \t\n");
  if (begin == std::string::npos) return {};
  return reply.output.substr(begin, end - begin + 1);
}

// The address that org.a11y.Bus gives once the launcher owns that name, or empty before. The
// name is looked up first: asking it directly would have the bus start a launcher of its own.
std::string AskAccessibilityAddress(const std::string& session_address) {
  const std::string owned =
      Ask(session_address, {"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"});
  if (owned != "boolean true") return {};
  return Ask(session_address, {"--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
}

}  // namespace

AccessibilityBus::AccessibilityBus(const std::string& log_folder) : log_folder_(log_folder) {
  if (FindInPath("dbus-daemon").empty() || FindInPath("dbus-send").empty()) {
    throw std::runtime_error("dbus-daemon or dbus-send is not installed (package dbus)");
  }
  if (access(kLauncher, X_OK) != 0) {
    throw std::runtime_error(std::string(kLauncher) + " is not installed (package at-spi2-core)");
  }
  ChildOptions bus_options;
  bus_options.output_file = log_folder_ + "/session-bus.log";
  ReportingServer bus =
      StartReportingServer({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                           bus_options, std::chrono::seconds(20));
  session_bus_ = std::move(bus.process);
  session_address_ = bus.line;
  if (session_address_.empty()) {
    throw std::runtime_error("the session bus gave no address within 20 s; logs:\n" + Logs());
  }

  ChildOptions launcher_options;
  launcher_options.environment = {{"DBUS_SESSION_BUS_ADDRESS", session_address_},
                                  {"XDG_RUNTIME_DIR", log_folder_}};
  launcher_options.output_file = log_folder_ + "/bus-launcher.log";
  launcher_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{kLauncher, "--launch-immediately"}, launcher_options);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while ((accessibility_address_ = AskAccessibilityAddress(session_address_)).empty()) {
    if (!launcher_->Running() || Clock::now() >= deadline) {
      throw std::runtime_error("the accessibility bus did not come up within 20 s; logs:\n" +
                               Logs());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

AccessibilityBus::~AccessibilityBus() {
  // The launcher takes its accessibility bus, and the registry on it, down with it.
  if (launcher_) launcher_->Stop(std::chrono::seconds(5));
  if (session_bus_) session_bus_->Stop(std::chrono::seconds(5));
}

std::string AccessibilityBus::Logs() const {
  return "--- session bus ---\n" + ReadTextFile(log_folder_ + "/session-bus.log") +
         "--- accessibility bus launcher ---\n" + ReadTextFile(log_folder_ + "/bus-launcher.log");
}

}  // namespace harness
