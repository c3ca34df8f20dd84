// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleTextInterface>

#include "platform/accessibility/accessible_graphic_control_p.h"

class TLabel;

// A label as assistive tools see it: static text whose name and text are its caption (its
// stored accessible name, if it has one, names it instead). The text can be read but not
// selected or edited.
class AccessibleLabel : public AccessibleGraphicControl, public QAccessibleTextInterface {
 public:
  explicit AccessibleLabel(TLabel& label);

  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  void selection(int, int* start_offset, int* end_offset) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start_offset, int end_offset) const override;
  int characterCount() const override;
  // The box of one character in screen coordinates; empty outside the text.
  QRect characterRect(int offset) const override;
  // The character at a point in screen coordinates; -1 where there is none.
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start_offset, int* end_offset) const override;

 private:
  QString Caption() const;

  TLabel& label_;
};
