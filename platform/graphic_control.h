// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/control.h"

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

 protected:
  void BoundsChanged(const TRect& old_bounds) override;
  void VisibleChanged() override;
};
