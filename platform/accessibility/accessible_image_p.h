// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/accessibility/accessible_graphic_control_p.h"

class TImage;

// A picture as assistive tools see it: a button while it takes clicks (a target to hit), a
// plain graphic otherwise.
class AccessibleImage : public AccessibleGraphicControl {
 public:
  explicit AccessibleImage(TImage& image);

  QAccessible::Role role() const override;
};
