// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessible_label_p.h"

#include <QFontMetrics>

#include "platform/accessibility/accessibility.h"
#include "platform/components/label.h"
#include "platform/ground/qt_convert_internal.h"

// Presents a label's caption to assistive tools as read-only text, with the caption and font read
// again at each call. The factory function gives null for a control that is no label, else a new
// object it keeps no hold of. Character boxes and hit tests both measure the caption as one line
// from the box's left edge, so their answers agree.
QAccessibleInterface* AccessibleLabelFace(TGraphicControl& control) {
  auto* label = dynamic_cast<TLabel*>(&control);
  return label != nullptr ? new AccessibleLabel(*label) : nullptr;
}

AccessibleLabel::AccessibleLabel(TLabel& label) : AccessibleGraphicControl(label), label_(label) {}

QString AccessibleLabel::Caption() const { return ToQString(label_.Caption()); }

QString AccessibleLabel::text(QAccessible::Text kind) const {
  // The caption stands in only for an empty stored name; a description still comes from the base
  // class.
  if (kind == QAccessible::Name && label_.AccessibleName().empty()) return Caption();
  return AccessibleGraphicControl::text(kind);
}

QAccessible::State AccessibleLabel::state() const {
  QAccessible::State state = AccessibleGraphicControl::state();
  state.readOnly = true;
  return state;
}

void* AccessibleLabel::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  // The base class still offers the press action, so a label with a click handler can be pressed
  // though its role stays static text.
  return AccessibleGraphicControl::interface_cast(type);
}

void AccessibleLabel::selection(int, int* start_offset, int* end_offset) const {
  *start_offset = 0;
  *end_offset = 0;
}

QString AccessibleLabel::text(int start_offset, int end_offset) const {
  // The end offset is exclusive: 2 and 5 in "Caption" give "pti".
  return Caption().mid(start_offset, end_offset - start_offset);
}

int AccessibleLabel::characterCount() const { return static_cast<int>(Caption().size()); }

QRect AccessibleLabel::characterRect(int offset) const {
  const QString caption = Caption();
  if (offset < 0 || offset >= caption.size()) return {};
  const QFontMetrics metrics(ToQFont(label_.Font()));
  const QRect box = rect();
  return QRect(box.left() + metrics.horizontalAdvance(caption.left(offset)), box.top(),
               metrics.horizontalAdvance(caption.mid(offset, 1)), metrics.height());
}

int AccessibleLabel::offsetAtPoint(const QPoint& point) const {
  const QRect box = rect();
  if (!box.contains(point)) return -1;
  const QString caption = Caption();
  const QFontMetrics metrics(ToQFont(label_.Font()));
  for (int offset = 0; offset < caption.size(); ++offset) {
    // Compares the point with each character's right edge: with the box at 100 and edges at 106,
    // 112 and 118, an x of 113 gives offset 2.
    if (point.x() < box.left() + metrics.horizontalAdvance(caption.left(offset + 1))) {
      return offset;
    }
  }
  // The point is in the box but right of the text, or the caption is empty.
  return -1;
}

QString AccessibleLabel::attributes(int, int* start_offset, int* end_offset) const {
  *start_offset = 0;
  *end_offset = characterCount();
  // The whole caption is one run without attributes, whatever offset is asked about.
  return {};
}
