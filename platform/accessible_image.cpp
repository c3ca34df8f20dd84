// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessible_image.h"

#include "platform/image.h"

// Gives an image the button role while it counts as clickable, and the graphic role otherwise.
AccessibleImage::AccessibleImage(TImage& image) : AccessibleGraphicControl(image) {}

QAccessible::Role AccessibleImage::role() const {
  return Clickable() ? QAccessible::Button : QAccessible::Graphic;
}
