// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// Conversions from the platform's plain types to Qt's. For platform sources, and the tests
// that compare what the platform draws.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

#include "platform/ground/color.h"
#include "platform/ground/font.h"
#include "platform/ground/rect.h"

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text); }

// Resolves a fixed or system colour to what the desktop shows now.
QColor ToQColor(TColor color);

// The Qt font for a stored font: family substitution and the pixel-height convention. A height
// beyond what an int holds once converted is taken as the largest int.
QFont ToQFont(const TFont& font);

// A rectangle in Qt's terms. Qt keeps the right and bottom edges as ints, which a rectangle
// reaching past the int range would overflow, so edges are kept within 2^30 pixels of the
// origin, far beyond any screen. A rectangle with no width or height stays empty.
QRect ToQRect(const TRect& rect);
