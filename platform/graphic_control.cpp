// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/graphic_control.h"

#include "platform/accessibility.h"
#include "platform/form.h"

// Passes a windowless control's changes on: areas to repaint go to its parent, changes of name,
// description and visibility to the accessibility functions.
void TGraphicControl::Invalidate() {
  if (Parent() != nullptr) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const TRect& old_bounds) {
  if (Parent() == nullptr) return;
  // Both areas are marked: the old one so that what lay beneath is painted again, the new one so
  // that the control appears there.
  Parent()->InvalidateRect(old_bounds);
  Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::SetAccessibleName(std::string name) {
  accessible_name_ = std::move(name);
  AccessibleNameChanged(*this);
}

void TGraphicControl::SetAccessibleDescription(std::string description) {
  accessible_description_ = std::move(description);
  AccessibleDescriptionChanged(*this);
}

void TGraphicControl::VisibleChanged() {
  Invalidate();
  AccessibleVisibilityChanged(*this);
}
