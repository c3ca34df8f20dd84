// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// How the picture component lays out and prepares a picture for drawing. Platform code only:
// this header uses Qt.

#include <QImage>
#include <QRect>
#include <QTransform>

#include "platform/ground/rect.h"

// Where a picture of pw x ph goes in a box: at natural size anchored at the box's top-left, unless
// `proportional` and the picture is larger than the box in either direction; then scaled down,
// proportions kept, to the largest size that fits, fractional pixels truncated. Never scaled up.
TRect PictureRect(int pw, int ph, const TRect& box, bool proportional);

// Nearest-neighbour resample to w x h: destination pixel (x, y) takes source pixel
// (x * sw / w, y * sh / h) in integer arithmetic (floor). Keeps the format, which must have
// whole bytes per pixel (8 bits or more). A null source or an empty size gives a null image.
QImage ScaleNearest(const QImage& source, int w, int h);

// The device pixels that a picture placed at `logical` (in the painter's coordinates) covers,
// where `to_device` maps those coordinates to the device's pixels: those whose centre lies in
// it, as Qt fills and clips rectangles.
QRect DevicePixels(const QTransform& to_device, const TRect& logical);

// `source` resampled to w x h device pixels: nearest-neighbour (ScaleNearest), unless that
// enlarges it by other than a whole factor in a direction; then smoothly, so that no row or
// column is doubled beside ones that are not. A null source or an empty size gives a null
// image.
QImage ScaleToDevice(const QImage& source, int w, int h);

// A copy of `source` (Format_ARGB32) in which every pixel equal to the colour of the source's
// bottom-left pixel is fully transparent and every other pixel fully opaque. Scaling that with
// ScaleNearest scales the mask with the picture by the same mapping. Colours are compared
// without their alpha. A null source gives a null image.
QImage WithTransparentColour(const QImage& source);
