// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

class TGraphicControl;

// What assistive tools see of any graphic control: its box in screen coordinates, whether it
// shows, its stored accessible name and description, and, when it takes clicks, a button's role
// and one press action that clicks it as the mouse does (a plain graphic otherwise). Kinds with
// a face of their own change the role and add what else they offer.
class AccessibleGraphicControl : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit AccessibleGraphicControl(TGraphicControl& control);

  bool isValid() const override { return true; }
  QAccessible::Role role() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // The press action, offered while the control has a click handler. The click is delivered
  // from the event loop, when the control is still up and no modal window blocks the form.
  QStringList actionNames() const override;
  void doAction(const QString& action_name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  bool Clickable() const;

 private:
  TGraphicControl& control_;
};
