// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "e2e/accessible.h"

#include <cstdlib>
#include <stdexcept>

namespace e2e {

// A non-null error wins over any text, and both pointers are freed here, so callers must not touch
// either afterwards. With both null the result is "", which is why a test can compare
// Take(nullptr, error) with "" to check that a call succeeded.
std::string Take(gchar* text, GError* error) {
  std::string taken;
  if (text != nullptr) {
    taken = text;
    g_free(text);
  }
  if (error != nullptr) {
    // The marker keeps a failed read from passing for a real name and shows the reason when a
    // comparison fails.
    taken = "<error: " + std::string(error->message) + ">";
    g_error_free(error);
  }
  return taken;
}

std::string NameOf(AtspiAccessible* accessible) {
  GError* error = nullptr;
  gchar* name = atspi_accessible_get_name(accessible, &error);
  return Take(name, error);
}

std::string DescriptionOf(AtspiAccessible* accessible) {
  GError* error = nullptr;
  gchar* description = atspi_accessible_get_description(accessible, &error);
  return Take(description, error);
}

std::string RoleOf(AtspiAccessible* accessible) {
  GError* error = nullptr;
  gchar* role = atspi_accessible_get_role_name(accessible, &error);
  return Take(role, error);
}

bool Showing(AtspiAccessible* accessible) {
  Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
  // An accessible that gives no state set counts as not showing.
  return states && atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING);
}

// A failed count gives an empty list, the same as having no children.
std::vector<Accessible> ChildrenOf(AtspiAccessible* accessible) {
  std::vector<Accessible> children;
  GError* error = nullptr;
  const int count = atspi_accessible_get_child_count(accessible, &error);
  if (error != nullptr) {
    g_error_free(error);
    return children;
  }
  for (int i = 0; i < count; ++i) {
    // A child that can't be fetched stays in the list as an empty Ref, so callers test each one
    // before reading it.
    children.emplace_back(atspi_accessible_get_child_at_index(accessible, i, nullptr));
  }
  return children;
}

QRect ExtentsOf(AtspiAccessible* accessible) {
  Ref<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
  if (!component) return {};
  AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr);
  if (rect == nullptr) return {};
  const QRect box(rect->x, rect->y, rect->width, rect->height);
  g_free(rect);
  return box;
}

std::string TextOf(AtspiAccessible* accessible) {
  Ref<AtspiText> text(atspi_accessible_get_text_iface(accessible));
  if (!text) return "<no text>";
  GError* error = nullptr;
  // An end offset of -1 reads to the end of the text.
  gchar* content = atspi_text_get_text(text.get(), 0, -1, &error);
  return Take(content, error);
}

// An empty result means success; a missing action interface, an error and a refusal each give
// their own text.
std::string DoAction(AtspiAccessible* accessible) {
  Ref<AtspiAction> action(atspi_accessible_get_action_iface(accessible));
  if (!action) return "no action";
  GError* error = nullptr;
  const gboolean done = atspi_action_do_action(action.get(), 0, &error);
  if (error != nullptr) return Take(nullptr, error);
  return done ? "" : "the action was refused";
}

Accessible ChildNamed(AtspiAccessible* parent, const std::string& name) {
  for (Accessible& child : ChildrenOf(parent)) {
    // Ref can only be moved, and `child` is a reference into the list, so the move must be spelled
    // out. The first match in child order wins.
    if (child && NameOf(child.get()) == name) return std::move(child);
  }
  return Accessible();
}

Accessible FrameOf(pid_t pid) {
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  for (Accessible& application : ChildrenOf(desktop.get())) {
    if (!application ||
        atspi_accessible_get_process_id(application.get(), nullptr) != static_cast<guint>(pid)) {
      continue;
    }
    // Set before the frame is looked up, so that polling for a change, such as a title that stops
    // showing, asks the program each time.
    atspi_accessible_set_cache_mask(application.get(), ATSPI_CACHE_NONE);
    for (Accessible& child : ChildrenOf(application.get())) {
      if (child && RoleOf(child.get()) == "frame" && NameOf(child.get()) == "Marrowtide") {
        return std::move(child);
      }
    }
  }
  return Accessible();
}

int TargetUp(AtspiAccessible* frame, Accessible* target) {
  // Slots count from 0 but names from 1, so slot 2 is "Мишень 3". With several targets up the
  // lowest slot wins, and `target` is left untouched when none is.
  for (int slot = 0; slot < 5; ++slot) {
    Accessible found = ChildNamed(frame, "Мишень " + std::to_string(slot + 1));
    if (found && Showing(found.get())) {
      if (target != nullptr) *target = std::move(found);
      return slot;
    }
  }
  return -1;
}

// The label is found by its description because its name is the score itself, empty until there is
// one.
std::string ScoreOf(AtspiAccessible* frame) {
  for (Accessible& child : ChildrenOf(frame)) {
    if (child && DescriptionOf(child.get()) == "Счёт") return NameOf(child.get());
  }
  return "<no score label>";
}

AccessibilityTool::AccessibilityTool(const std::string& log_folder)
    : bus_(std::make_unique<harness::AccessibilityBus>(log_folder)) {
  // The tool uses the private buses, never the desktop's.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_->SessionAddress().c_str(), 1);
  // libatspi prefers this address to the one it gets through the session bus, so an inherited
  // value would lead it off the private buses.
  unsetenv("AT_SPI_BUS_ADDRESS");
  if (atspi_init() != 0) throw std::runtime_error("libatspi was set up before the private buses");
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  GError* error = nullptr;
  // The count is not needed: the call makes libatspi talk to the registry, so a failure shows here
  // and not in a later read.
  atspi_accessible_get_child_count(desktop.get(), &error);
  if (error != nullptr) {
    throw std::runtime_error("the accessibility registry did not start: " + Take(nullptr, error) +
                             "\n" + bus_->Logs());
  }
}

// The body runs before bus_ is destroyed, so libatspi shuts down while its buses are still there.
AccessibilityTool::~AccessibilityTool() { atspi_exit(); }

}  // namespace e2e
