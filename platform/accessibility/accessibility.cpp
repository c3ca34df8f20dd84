// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessibility.h"

#include <QAccessible>
#include <QAccessibleEvent>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/accessibility/accessible_form_p.h"
#include "platform/accessibility/accessible_graphic_control_p.h"
#include "platform/accessibility/accessible_track_bar_p.h"
#include "platform/components/control_observer.h"
#include "platform/components/form_window_internal.h"
#include "platform/components/graphic_control.h"
#include "platform/components/track_bar.h"
#include "platform/ground/qt_convert_internal.h"

namespace {

std::vector<AccessibleFaceMaker>& Faces() {
  static std::vector<AccessibleFaceMaker> faces;
  return faces;
}

// Graphic controls have no QObject for Qt to key their accessible objects by: they are kept
// here, by the id Qt's registry gave them, until the control goes.
std::unordered_map<const TControl*, QAccessible::Id>& Registered() {
  static std::unordered_map<const TControl*, QAccessible::Id> registered;
  return registered;
}

// The form windows and the sliders on them; Qt's own objects for the rest.
QAccessibleInterface* FormWindowAccessible(const QString&, QObject* object) {
  if (TTrackBar* track_bar = TTrackBar::OfHandle(object)) return new AccessibleTrackBar(*track_bar);
  auto* window = dynamic_cast<FormWindow*>(object);
  if (window == nullptr) return nullptr;
  return new AccessibleForm(window, window->Form());
}

QAccessibleInterface* MakeAccessible(TGraphicControl& control) {
  for (const AccessibleFaceMaker& make : Faces()) {
    if (QAccessibleInterface* made = make(control)) return made;
  }
  return new AccessibleGraphicControl(control);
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

// Tells the listening tools what the controls announce.
class AccessibilityObserver final : public ControlObserver {
 public:
  // Qt asks the factory installed last first: this one must come after the widgets' own,
  // which the application object installs. Installing it again changes nothing; a new
  // application object, which forgets it, gets it with its first form.
  void FormWindowMade() override { QAccessible::installFactory(FormWindowAccessible); }

  void VisibilityChanged(TGraphicControl& control) override {
    Send(control, control.Visible() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
  }

  void NameChanged(TGraphicControl& control) override { Send(control, QAccessible::NameChanged); }

  void DescriptionChanged(TGraphicControl& control) override {
    Send(control, QAccessible::DescriptionChanged);
  }

  // A control without a name of its own is called by what it shows.
  void CaptionChanged(TGraphicControl& control, const std::string& old_caption,
                      const std::string& caption) override {
    QAccessibleInterface* accessible = ListenedTo(control);
    if (accessible == nullptr) return;
    if (control.AccessibleName().empty()) NameChanged(control);
    QAccessibleTextUpdateEvent text(accessible, 0, ToQString(old_caption), ToQString(caption));
    Send(text);
  }

  // Drops the accessible object of a control that is going away.
  void Removed(const TControl* control) override {
    const auto found = Registered().find(control);
    if (found == Registered().end()) return;
    QAccessible::deleteAccessibleInterface(found->second);
    Registered().erase(found);
  }
};

}  // namespace

void InstallAccessibility() {
  static AccessibilityObserver observer;
  InstallControlObserver(&observer);
}

void RegisterAccessibleFace(AccessibleFaceMaker make) {
  std::vector<AccessibleFaceMaker>& faces = Faces();
  if (std::find(faces.begin(), faces.end(), make) == faces.end()) faces.push_back(make);
}

QAccessibleInterface* GraphicControlAccessible(TGraphicControl& control) {
  if (control.Parent() == nullptr) return nullptr;
  const auto found = Registered().find(&control);
  if (found != Registered().end()) {
    if (QAccessibleInterface* kept = QAccessible::accessibleInterface(found->second)) return kept;
  }
  QAccessibleInterface* made = MakeAccessible(control);
  Registered()[&control] = QAccessible::registerAccessibleInterface(made);
  return made;
}
