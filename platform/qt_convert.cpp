#include "platform/qt_convert.h"

#include <QGuiApplication>
#include <QPalette>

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
  result.setPixelSize(font.height < 0 ? -font.height : font.height * 4 / 5);
  result.setBold(font.bold);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  result.setStrikeOut(font.strike_out);
  return result;
}
