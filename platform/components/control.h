// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/components/component.h"
#include "platform/ground/rect.h"

class ControlParent;

// A component with a place on a form: bounds in the form's client area, a visibility flag
// and a click event. Every control lies directly on the form that owns it, and reaches it as
// its ControlParent.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // The form the control lies on; null for a control whose owner is no form.
  ControlParent* Parent() const { return parent_; }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  const TRect& BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Raised by a click of the left mouse button (or the control's own key for buttons).
  TNotifyEvent OnClick;
  // Runs OnClick, if set, through Dispatch.
  void Click();

  const PropertyTable& Properties() const override;

 protected:
  // Told after the bounds or the visibility changed, with the bounds before the change.
  virtual void BoundsChanged(const TRect& old_bounds) = 0;
  virtual void VisibleChanged() = 0;

 private:
  ControlParent* parent_;
  TRect bounds_{0, 0, 0, 0};
  bool visible_ = true;
};
