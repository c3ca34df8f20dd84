#pragma once

// Conversions from the component layer's plain types to Qt's. Only platform sources include
// this header.

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "platform/color.h"
#include "platform/font.h"

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text); }

// Resolves a fixed or system colour to what the desktop shows now.
QColor ToQColor(TColor color);

// The Qt font for a stored font: family substitution and the pixel-height convention.
QFont ToQFont(const TFont& font);
