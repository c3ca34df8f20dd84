// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The end-to-end tests' side of AT-SPI: this process as an assistive tool on a private session
// bus, reading and pressing what the real game shows through libatspi.

#pragma once

#include <atspi/atspi.h>
#include <sys/types.h>

#include <QRect>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/game_screen.h"
#include "harness/accessibility_bus.h"
#include "harness/child_process.h"

namespace e2e {

// Holds one reference to a GObject from libatspi.
template <typename T>
class Ref {
 public:
  explicit Ref(T* object = nullptr) : object_(object) {}
  ~Ref() {
    if (object_ != nullptr) g_object_unref(object_);
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

using Accessible = Ref<AtspiAccessible>;

// Takes a libatspi string (freeing it) or an error's text.
std::string Take(gchar* text, GError* error);

std::string NameOf(AtspiAccessible* accessible);
std::string DescriptionOf(AtspiAccessible* accessible);
std::string RoleOf(AtspiAccessible* accessible);
bool Showing(AtspiAccessible* accessible);
std::vector<Accessible> ChildrenOf(AtspiAccessible* accessible);
// Its box in screen coordinates; empty when it has none.
QRect ExtentsOf(AtspiAccessible* accessible);
std::string TextOf(AtspiAccessible* accessible);
// Runs the accessible's first action, as a tool's "activate" does; the error's text if it fails.
std::string DoAction(AtspiAccessible* accessible);

// The child of `parent` named `name`, or none.
Accessible ChildNamed(AtspiAccessible* parent, const std::string& name);

// The frame named "Marrowtide" of the program with process id `pid` on the desktop, or none;
// what it reads later is that program's state then, never what libatspi saw before.
Accessible FrameOf(pid_t pid);

// The game's frame as a tool reads it: the first target up (put into `target` if given), or -1;
// and the score, the name of the label described as the score.
int TargetUp(AtspiAccessible* frame, Accessible* target = nullptr);
std::string ScoreOf(AtspiAccessible* frame);

// Calls `condition` until it holds or `timeout` has passed, letting libatspi take in the events
// that arrive meanwhile; whether it held.
template <typename Condition>
bool PollAccessibleUntil(std::chrono::milliseconds timeout, Condition condition) {
  return PollUntil(timeout, [&] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return condition();
  });
}

// This process as the assistive tool: a private session bus with the accessibility bus on it,
// and libatspi on them. libatspi can be set up once in a process, so a process makes one.
class AccessibilityTool {
 public:
  // Starts the buses, logging into `log_folder`, and libatspi on them. Throws
  // std::runtime_error with the reason and the logs when either does not come up.
  explicit AccessibilityTool(const std::string& log_folder);
  ~AccessibilityTool();
  AccessibilityTool(const AccessibilityTool&) = delete;
  AccessibilityTool& operator=(const AccessibilityTool&) = delete;

  const harness::AccessibilityBus& Bus() const { return *bus_; }

 private:
  std::unique_ptr<harness::AccessibilityBus> bus_;
};

}  // namespace e2e
