// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessibility.h"

#include <QAccessible>
#include <QAccessibleEvent>

#include <unordered_map>

#include "platform/accessibility/accessible_form_p.h"
#include "platform/accessibility/accessible_image_p.h"
#include "platform/accessibility/accessible_label_p.h"
#include "platform/components/form_window_p.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/ground/qt_convert_p.h"

namespace {

// Graphic controls have no QObject for Qt to key their accessible objects by: they are kept
// here, by the id Qt's registry gave them, until the control goes.
std::unordered_map<const TControl*, QAccessible::Id>& Registered() {
  static std::unordered_map<const TControl*, QAccessible::Id> registered;
  return registered;
}

QAccessibleInterface* FormWindowAccessible(const QString&, QObject* object) {
  auto* window = dynamic_cast<FormWindow*>(object);
  if (window == nullptr) return nullptr;
  return new AccessibleForm(window, window->Form());
}

QAccessibleInterface* MakeAccessible(TGraphicControl& control) {
  if (auto* label = dynamic_cast<TLabel*>(&control)) return new AccessibleLabel(*label);
  if (auto* image = dynamic_cast<TImage*>(&control)) return new AccessibleImage(*image);
  return nullptr;
}

// The control's accessible object while a tool listens, once the control has loaded; else null.
QAccessibleInterface* ListenedTo(TGraphicControl& control) {
  if (!QAccessible::isActive() || control.Loading()) return nullptr;
  return GraphicControlAccessible(control);
}

void Send(QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }

void Send(TGraphicControl& control, QAccessible::Event type) {
  QAccessibleInterface* accessible = ListenedTo(control);
  if (accessible == nullptr) return;
  QAccessibleEvent event(accessible, type);
  Send(event);
}

}  // namespace

void InstallFormAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(FormWindowAccessible);
    return true;
  }();
  (void)installed;
}

QAccessibleInterface* GraphicControlAccessible(TGraphicControl& control) {
  if (control.Parent() == nullptr) return nullptr;
  const auto found = Registered().find(&control);
  if (found != Registered().end()) {
    if (QAccessibleInterface* kept = QAccessible::accessibleInterface(found->second)) return kept;
  }
  QAccessibleInterface* made = MakeAccessible(control);
  if (made != nullptr) Registered()[&control] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void AccessibleVisibilityChanged(TGraphicControl& control) {
  Send(control, control.Visible() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
}

void AccessibleNameChanged(TGraphicControl& control) { Send(control, QAccessible::NameChanged); }

void AccessibleDescriptionChanged(TGraphicControl& control) {
  Send(control, QAccessible::DescriptionChanged);
}

void AccessibleCaptionChanged(TLabel& label, const std::string& old_caption) {
  QAccessibleInterface* accessible = ListenedTo(label);
  if (accessible == nullptr) return;
  if (label.AccessibleName().empty()) AccessibleNameChanged(label);
  QAccessibleTextUpdateEvent text(accessible, 0, ToQString(old_caption),
                                  ToQString(label.Caption()));
  Send(text);
}

void ForgetAccessible(const TControl* control) {
  const auto found = Registered().find(control);
  if (found == Registered().end()) return;
  QAccessible::deleteAccessibleInterface(found->second);
  Registered().erase(found);
}
