// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessible_form_p.h"

#include <QWidget>

#include <algorithm>

#include "platform/accessibility/accessibility.h"
#include "platform/components/form.h"
#include "platform/components/graphic_control.h"
#include "platform/components/win_control.h"
#include "platform/ground/qt_convert_internal.h"

// Presents a form's window to assistive tools, naming it by the form's caption and leaving other
// texts to Qt. The children are gathered afresh from the form at each query, so nothing here goes
// stale when components come or go. Count, index and reverse lookup share that one list and
// therefore agree on numbering; the lookup by screen point asks the form's controls directly.
AccessibleForm::AccessibleForm(QWidget* window, TForm& form)
    : QAccessibleWidget(window, QAccessible::Window), form_(form) {}

QString AccessibleForm::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name) return ToQString(form_.Caption());
  return QAccessibleWidget::text(kind);
}

std::vector<QAccessibleInterface*> AccessibleForm::Children() const {
  std::vector<QAccessibleInterface*> children;
  for (TComponent* component : form_.Components()) {
    QAccessibleInterface* child = nullptr;
    if (auto* graphic = dynamic_cast<TGraphicControl*>(component)) {
      child = GraphicControlAccessible(*graphic);
    } else if (auto* windowed = dynamic_cast<TWinControl*>(component)) {
      child = QAccessible::queryAccessibleInterface(windowed->Handle());
    }
    // Components that yield no accessible object take no index: a graphic control, a component of
    // neither kind and a slider give children 0 and 1.
    if (child != nullptr) children.push_back(child);
  }
  return children;
}

int AccessibleForm::childCount() const { return static_cast<int>(Children().size()); }

QAccessibleInterface* AccessibleForm::child(int index) const {
  const std::vector<QAccessibleInterface*> children = Children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return children[static_cast<std::size_t>(index)];
}

int AccessibleForm::indexOfChild(const QAccessibleInterface* child) const {
  const std::vector<QAccessibleInterface*> children = Children();
  // Compares addresses, which works because repeated queries return the kept object for a control.
  const auto found = std::find(children.begin(), children.end(), child);
  return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

QAccessibleInterface* AccessibleForm::childAt(int x, int y) const {
  const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
  for (TWinControl* control : form_.WinControls()) {
    const QWidget* handle = control->Handle();
    // A hidden widget keeps its geometry, so without the visibility test it would mask a graphic
    // control beneath it.
    if (handle->isVisible() && handle->geometry().contains(at)) {
      return QAccessible::queryAccessibleInterface(control->Handle());
    }
  }
  const TRect client = form_.ClientAreaInWindow();
  if (!client.Contains(at.x(), at.y())) return nullptr;
  // Graphic controls are looked up from the client area's corner: with the client at (0, 20),
  // window point (30, 50) becomes (30, 30).
  TGraphicControl* graphic = form_.GraphicControlAt(at.x() - client.left, at.y() - client.top);
  return graphic != nullptr ? GraphicControlAccessible(*graphic) : nullptr;
}
