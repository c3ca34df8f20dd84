// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TTrackBar;

// A slider as assistive tools see it: a slider named as its widget is, whose value is the
// position, from Min to Max in steps of one. A value a tool sets goes through
// TTrackBar::SetPositionFromTool, so it lands where the user could have moved the slider.
class AccessibleTrackBar : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleTrackBar(TTrackBar& track_bar);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text kind) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  TTrackBar& track_bar_;
};
