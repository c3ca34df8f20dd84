// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleWidget>

#include <vector>

class TForm;

// A form's window as assistive tools see it: a window (a frame to AT-SPI) named with the form's
// caption, whose children are the form's controls in creation order, graphic and windowed alike.
class AccessibleForm : public QAccessibleWidget {
 public:
  AccessibleForm(QWidget* window, TForm& form);

  QString text(QAccessible::Text kind) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  // The control at a point in screen coordinates: a windowed one, as they lie above, else the
  // topmost visible graphic control there.
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  std::vector<QAccessibleInterface*> Children() const;

  TForm& form_;
};
