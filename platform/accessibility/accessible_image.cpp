// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessible_image_p.h"

#include "platform/components/image.h"

// Reports an image as a button while it has a click handler and as a plain graphic otherwise.
AccessibleImage::AccessibleImage(TImage& image) : AccessibleGraphicControl(image) {}

QAccessible::Role AccessibleImage::role() const {
  return Clickable() ? QAccessible::Button : QAccessible::Graphic;
}
