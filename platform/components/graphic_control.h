// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/components/control.h"

class QPainter;

// A control without a window of its own: the form paints it, in creation order, and routes a
// click to the topmost visible one under the mouse.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;

  // Draws the control with the painter's origin at its top-left, clipped to its bounds.
  // May throw; the form reports the error.
  virtual void Paint(QPainter& painter) = 0;

  // Marks the control's bounds on the form for the next paint.
  void Invalidate();

  // What assistive tools call the control; a label without one is called by its caption.
  const std::string& AccessibleName() const { return accessible_name_; }
  void SetAccessibleName(std::string name);
  // What assistive tools say the control is for, after its name.
  const std::string& AccessibleDescription() const { return accessible_description_; }
  void SetAccessibleDescription(std::string description);

  const PropertyTable& Properties() const override;

 protected:
  void BoundsChanged(const TRect& old_bounds) override;
  void VisibleChanged() override;

 private:
  std::string accessible_name_;
  std::string accessible_description_;
};
