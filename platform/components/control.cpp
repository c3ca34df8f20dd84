// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/control.h"

#include "platform/components/control_parent.h"
#include "platform/ground/dispatch.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

// Keeps the bounds and visibility of a control and tells the derived class of a change only when a
// value really differs. The parent is found once, by casting the owner, and stays null if the
// owner is no ControlParent. Stored settings pass through the same setters as code does, so they
// raise the same notices.
TControl::TControl(TComponent* owner)
    : TComponent(owner), parent_(dynamic_cast<ControlParent*>(owner)) {}

// The derived parts are already gone here, so the parent may use only the address.
TControl::~TControl() {
  if (parent_ != nullptr) parent_->ForgetControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect old_bounds = bounds_;
  bounds_ = {left, top, width, height};
  const bool moved = old_bounds.left != left || old_bounds.top != top ||
                     old_bounds.width != width || old_bounds.height != height;
  // The new bounds are already stored, so BoundsChanged can see both old and new.
  if (moved) BoundsChanged(old_bounds);
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  VisibleChanged();
}

void TControl::Click() { Dispatch(OnClick, this); }

const PropertyTable& TControl::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TControl>(
      TComponent::Properties(),
      {
          {"Left", SetWith(&TControl::SetLeft, &PropertyValue::AsInt)},
          {"Top", SetWith(&TControl::SetTop, &PropertyValue::AsInt)},
          {"Width", SetWith(&TControl::SetWidth, &PropertyValue::AsInt)},
          {"Height", SetWith(&TControl::SetHeight, &PropertyValue::AsInt)},
          {"Visible", SetWith(&TControl::SetVisible, &PropertyValue::AsBool)},
      });
  return properties;
}
