// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/graphic_control.h"

#include "platform/components/control_observer.h"
#include "platform/components/control_parent.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

// Turns changes to a control that has no window into repaint requests on its parent and notices to
// the installed observer. The setters store the new value before they notify, so an observer that
// reads the control back sees the new text. Without a parent nothing is marked, and without an
// observer no notice goes out.
void TGraphicControl::Invalidate() {
  if (Parent() != nullptr) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const TRect& old_bounds) {
  if (Parent() == nullptr) return;
  // Both places need marking: a control 20 wide moved from left 0 to left 50 must be erased at 0
  // to 20 and drawn at 50 to 70.
  Parent()->InvalidateRect(old_bounds);
  Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::SetAccessibleName(std::string name) {
  accessible_name_ = std::move(name);
  if (ControlObserver* observer = InstalledControlObserver()) observer->NameChanged(*this);
}

void TGraphicControl::SetAccessibleDescription(std::string description) {
  accessible_description_ = std::move(description);
  if (ControlObserver* observer = InstalledControlObserver()) {
    observer->DescriptionChanged(*this);
  }
}

void TGraphicControl::VisibleChanged() {
  // Marks the area on hiding as well as on showing, so that what lies beneath gets repainted.
  Invalidate();
  if (ControlObserver* observer = InstalledControlObserver()) {
    observer->VisibilityChanged(*this);
  }
}

const PropertyTable& TGraphicControl::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TGraphicControl>(
      TControl::Properties(),
      {
          {"AccessibleName",
           SetWith(&TGraphicControl::SetAccessibleName, &PropertyValue::AsString)},
          // What a screen reader says a picture or label is for, after its name.
          {"AccessibleDescription",
           SetWith(&TGraphicControl::SetAccessibleDescription, &PropertyValue::AsString)},
          {"OnClick", StoreWith(&TGraphicControl::OnClick, &PropertyValue::AsHandler)},
      });
  return properties;
}
