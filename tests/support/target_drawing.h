// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QSize>

#include "platform/ground/rect.h"

// How a shown target is drawn in its box, worked out from the target picture and the box
// alone: the picture scaled down to the box, proportions kept, at the box's top-left.

// The size of the target picture drawn in `box`.
QSize TargetDrawingSize(const TRect& box);

// Whether the target picture drawn in `box` leaves the point (x, y), from the box's top-left
// and inside the drawing, undrawn (the picture has its key colour there).
bool TargetTransparentAt(const TRect& box, int x, int y);

// What a shown target's box should show: the picture mapped nearest-neighbour into its
// drawing at the top-left, the background where the picture has its key colour and in the
// columns to the right of the drawing.
QImage ExpectedTargetBox(const TRect& box);
