// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/components/form.h"

// Pure red, the colour of the title and of the score.
constexpr QRgb kPureRed = qRgb(255, 0, 0);

// What `form` shows now, one image pixel per window pixel.
QImage Grab(const TForm& form);

// The window's own colour, opaque.
QRgb ButtonColour();

// Expects `got` to show `expected` with its top-left at `at`, pixel for pixel, alpha ignored.
void ExpectShows(const QImage& got, QPoint at, const QImage& expected);

// How many pixels of `area` in `image` have `colour`, alpha ignored.
int CountPixels(const QImage& image, const QRect& area, QRgb colour);
