// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/graphic_control.h"

#include "platform/form.h"

void TGraphicControl::Invalidate() {
  if (Parent() != nullptr) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const TRect& old_bounds) {
  if (Parent() == nullptr) return;
  Parent()->InvalidateRect(old_bounds);
  Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::VisibleChanged() { Invalidate(); }
