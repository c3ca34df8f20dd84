// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessible_track_bar_p.h"

#include "platform/components/track_bar.h"

// Adds a readable and settable number to the standard accessible object of a slider's widget. The
// value and its limits come from the track bar, not from the widget, and other questions are left
// to the base class.
AccessibleTrackBar::AccessibleTrackBar(TTrackBar& track_bar)
    : QAccessibleWidget(track_bar.Handle(), QAccessible::Slider), track_bar_(track_bar) {}

void* AccessibleTrackBar::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString AccessibleTrackBar::text(QAccessible::Text kind) const {
  // The same position as currentValue, for tools that ask for it as text.
  if (kind == QAccessible::Value) return QString::number(track_bar_.Position());
  return QAccessibleWidget::text(kind);
}

QVariant AccessibleTrackBar::currentValue() const { return track_bar_.Position(); }

void AccessibleTrackBar::setCurrentValue(const QVariant& value) {
  bool is_number = false;
  const double number = value.toDouble(&is_number);
  // A variant that does not convert to a number leaves the slider alone. The double is passed on
  // unrounded, so the track bar chooses the position.
  if (is_number) track_bar_.SetPositionFromTool(number);
}

QVariant AccessibleTrackBar::maximumValue() const { return track_bar_.Max(); }
QVariant AccessibleTrackBar::minimumValue() const { return track_bar_.Min(); }
QVariant AccessibleTrackBar::minimumStepSize() const { return 1; }
