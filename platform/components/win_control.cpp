// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/win_control.h"

#include <QRect>
#include <QWidget>

#include "platform/components/control_parent.h"
#include "platform/ground/qt_convert_internal.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

TWinControl::TWinControl(TComponent* owner, QWidget* handle) : TControl(owner), handle_(handle) {
  QObject::connect(handle_, &QObject::destroyed, [this] { handle_ = nullptr; });
  if (Parent() != nullptr) handle_->setParent(Parent()->Handle());
  handle_->setFocusPolicy(Qt::StrongFocus);
  // New controls go to the end of the Tab sequence, as they would when placed by hand.
  if (Parent() != nullptr) SetTabOrder(static_cast<int>(Parent()->WinControls().size()) - 1);
}

TWinControl::~TWinControl() { delete handle_; }

void TWinControl::SetTabOrder(int tab_order) {
  tab_order_ = tab_order;
  if (Parent() != nullptr) Parent()->TabOrderChanged();
}

bool TWinControl::CanFocus() const {
  return Visible() && handle_->isEnabled() && handle_->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetFocus() { handle_->setFocus(Qt::OtherFocusReason); }

void TWinControl::PlaceWidget() {
  QRect place = ToQRect(BoundsRect());
  if (Parent() != nullptr) {
    const TRect client = Parent()->ClientAreaInWindow();
    place.translate(client.left, client.top);
  }
  handle_->setGeometry(place);
}

void TWinControl::BoundsChanged(const TRect&) { PlaceWidget(); }

void TWinControl::VisibleChanged() { handle_->setVisible(Visible()); }

const PropertyTable& TWinControl::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TWinControl>(
      TControl::Properties(),
      {
          {"TabOrder", SetWith(&TWinControl::SetTabOrder, &PropertyValue::AsInt)},
          // What a screen reader calls a control that shows no text of its own, such as the
          // slider.
          {"AccessibleName",
           [](TWinControl& control, const PropertyValue& value) {
             control.Handle()->setAccessibleName(ToQString(value.AsString()));
           }},
      });
  return properties;
}
