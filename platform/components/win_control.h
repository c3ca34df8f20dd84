// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/components/control.h"

class QWidget;

// A control with a window of its own (a Qt child widget of the form's window). Windowed
// controls always lie above the graphic controls; they take the focus, keys and Tab in their
// tab order.
class TWinControl : public TControl {
 public:
  // Takes ownership of `handle`, which the subclass made for this control, and makes it a
  // child of the form's window.
  TWinControl(TComponent* owner, QWidget* handle);
  // Deletes the widget, unless Qt deleted it already with a parent widget that went first.
  ~TWinControl() override;

  // The control's widget; null once Qt has deleted it with its parent.
  QWidget* Handle() const { return handle_; }

  // Position in the form's Tab sequence, counted from 0.
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int tab_order);

  // True when the control can take the keyboard focus now.
  bool CanFocus() const;
  void SetFocus();

  // Puts the widget at the control's bounds in the form's client area, wherever that lies in
  // the form's window; the form calls it when its client area moves in the window.
  void PlaceWidget();

  const PropertyTable& Properties() const override;

 protected:
  void BoundsChanged(const TRect& old_bounds) override;
  void VisibleChanged() override;

 private:
  // Deleted once: by this control, or by Qt with a parent widget that goes first, which
  // clears this through Qt's destroyed signal.
  QWidget* handle_;
  int tab_order_ = -1;
};
