// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/qt_convert_internal.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <climits>
#include <cstdint>

QColor ToQColor(TColor color) {
  switch (color) {
    case clBtnFace:
      return QGuiApplication::palette().color(QPalette::Button);
    case clWindowText:
      return QGuiApplication::palette().color(QPalette::WindowText);
    default:
      return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  }
}

QFont ToQFont(const TFont& font) {
  QFont result(ToQString(font.name));
  result.setStyleHint(QFont::SansSerif);
  // Qt's pixel size is the em height, which is the character height without internal leading.
  // A positive height counts the whole cell; about a fifth of a cell is leading in the faces
  // we substitute.
  const std::int64_t height = font.height;  // its negation may not fit in an int
  const std::int64_t pixels = height < 0 ? -height : height * 4 / 5;
  result.setPixelSize(static_cast<int>(std::min<std::int64_t>(pixels, INT_MAX)));
  result.setBold(font.bold);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  result.setStrikeOut(font.strike_out);
  return result;
}

QRect ToQRect(const TRect& rect) {
  const auto within = [](std::int64_t edge) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    return std::clamp(edge, -kLimit, kLimit);
  };
  const std::int64_t left = within(rect.left);
  const std::int64_t top = within(rect.top);
  const std::int64_t right = within(std::int64_t{rect.left} + std::max(rect.width, 0));
  const std::int64_t bottom = within(std::int64_t{rect.top} + std::max(rect.height, 0));
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}
