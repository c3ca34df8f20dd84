// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/label.h"

#include <QFontMetrics>
#include <QPainter>

#include <utility>

#include "platform/components/control_observer.h"
#include "platform/components/control_parent.h"
#include "platform/ground/qt_convert_internal.h"
#include "platform/properties/font_properties.h"
#include "platform/properties/property_table.h"

// Holds a caption, a font and a colour, and turns changes to them into a new box size and a
// repaint. Setters that can alter the extent of the text go through AdjustSize() before they
// invalidate. Sizing and painting ask Font() and Color() each time, so the parent's values apply
// while the label follows it. Sizes skipped during loading are made up in Loaded().
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  // Keeps the old text for the observer; the parameter has been moved from after this, so the new
  // text is read from caption_.
  const std::string old_caption = std::exchange(caption_, std::move(caption));
  AdjustSize();
  Invalidate();
  if (ControlObserver* observer = InstalledControlObserver()) {
    observer->CaptionChanged(*this, old_caption, caption_);
  }
}

const TFont& TLabel::Font() const {
  return parent_font_ && Parent() != nullptr ? Parent()->Font() : font_;
}

void TLabel::SetFont(const TFont& font) {
  font_ = font;
  parent_font_ = false;
  AdjustSize();
  Invalidate();
}

void TLabel::SetParentFont(bool parent_font) {
  // Must run before the flag is cleared: Font() still yields the parent's font here, so the label
  // keeps its look when it stops following.
  if (!parent_font && parent_font_) font_ = Font();
  parent_font_ = parent_font;
  AdjustSize();
  Invalidate();
}

TColor TLabel::Color() const {
  return parent_color_ && Parent() != nullptr ? Parent()->Color() : color_;
}

void TLabel::SetColor(TColor color) {
  color_ = color;
  parent_color_ = false;
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Invalidate();
}

void TLabel::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  // Switching it off leaves the box at its present size, as AdjustSize() then returns at once.
  AdjustSize();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!auto_size_ || Loading()) return;
  const QFontMetrics metrics(ToQFont(Font()));
  // An empty caption is as wide as a space, measured as one character: that asks the face for
  // the glyph's advance without setting up its text shaping, which the empty score's bold face
  // then needs only from the first hit on.
  const int width = caption_.empty() ? metrics.horizontalAdvance(QLatin1Char(' '))
                                     : metrics.horizontalAdvance(ToQString(caption_));
  // Only width and height change: at left 10, growing from 40 to 60 wide moves the right edge from
  // 50 to 70.
  SetBounds(Left(), Top(), width, metrics.height());
}

void TLabel::Paint(QPainter& painter) {
  if (!transparent_) painter.fillRect(0, 0, Width(), Height(), ToQColor(Color()));
  const QFont font = ToQFont(Font());
  painter.setFont(font);
  painter.setPen(ToQColor(Font().color));
  // Qt takes y as the baseline, so an ascent of 12 puts the baseline at 12 and the top of the line
  // at 0.
  painter.drawText(0, QFontMetrics(font).ascent(), ToQString(caption_));
}

const PropertyTable& TLabel::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TLabel>(
      TGraphicControl::Properties(),
      WithFontProperties<TLabel>({
          {"Caption", SetWith(&TLabel::SetCaption, &PropertyValue::AsString)},
          {"ParentFont", SetWith(&TLabel::SetParentFont, &PropertyValue::AsBool)},
          {"Color", SetWith(&TLabel::SetColor, &PropertyValue::AsColor)},
          {"Transparent", SetWith(&TLabel::SetTransparent, &PropertyValue::AsBool)},
          {"AutoSize", SetWith(&TLabel::SetAutoSize, &PropertyValue::AsBool)},
      }));
  return properties;
}
