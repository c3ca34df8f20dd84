// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/accessibility/accessible_graphic_control_p.h"

#include <QApplication>
#include <QWidget>

#include "platform/components/control_parent.h"
#include "platform/components/graphic_control.h"
#include "platform/ground/qt_convert_internal.h"

// Answers an assistive tool's questions by asking the graphic control afresh at each call, so
// nothing here can go stale. The window, the accessible parent and the place on screen come
// through the widget of the control's parent, so the control must lie on a form. Whether OnClick
// is set decides the role, the action interface and the action list alike.
AccessibleGraphicControl::AccessibleGraphicControl(TGraphicControl& control) : control_(control) {}

QWindow* AccessibleGraphicControl::window() const {
  return control_.Parent()->Handle()->windowHandle();
}

QAccessibleInterface* AccessibleGraphicControl::parent() const {
  return QAccessible::queryAccessibleInterface(control_.Parent()->Handle());
}

QString AccessibleGraphicControl::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name) return ToQString(control_.AccessibleName());
  if (kind == QAccessible::Description) return ToQString(control_.AccessibleDescription());
  return {};
}

QRect AccessibleGraphicControl::rect() const {
  const QWidget* window = control_.Parent()->Handle();
  const TRect client = control_.Parent()->ClientAreaInWindow();
  // Bounds count from the client area's corner, not the window's: with bounds at 10, 20, the
  // client area at 5, 0 and the window at 100, 100 on screen, the box starts at 115, 120.
  return ToQRect(control_.BoundsRect())
      .translated(window->mapToGlobal(QPoint(client.left, client.top)));
}

QAccessible::State AccessibleGraphicControl::state() const {
  QAccessible::State state;
  state.invisible = !control_.Visible() || !control_.Parent()->Handle()->isVisible();
  return state;
}

void* AccessibleGraphicControl::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface && Clickable()) {
    // The pointer travels as void*, so it must already point at the action base, which lies
    // elsewhere in the object than `this`.
    return static_cast<QAccessibleActionInterface*>(this);
  }
  return nullptr;
}

QAccessible::Role AccessibleGraphicControl::role() const {
  return Clickable() ? QAccessible::Button : QAccessible::Graphic;
}

bool AccessibleGraphicControl::Clickable() const { return static_cast<bool>(control_.OnClick); }

QStringList AccessibleGraphicControl::actionNames() const {
  if (!Clickable()) return {};
  return {pressAction()};
}

void AccessibleGraphicControl::doAction(const QString& action_name) {
  if (action_name != pressAction() || !Clickable()) return;
  // Not at once: the handler may open a modal box, which must not block the tool's call. The
  // control may be gone by then; its accessible object goes with it.
  const QAccessible::Id id = QAccessible::uniqueId(this);
  // With the form's widget as context, Qt drops the queued call if that widget is destroyed first.
  QMetaObject::invokeMethod(
      control_.Parent()->Handle(),
      [id] {
        auto* self = dynamic_cast<AccessibleGraphicControl*>(QAccessible::accessibleInterface(id));
        // A modal box may have opened since the request; a mouse click could not reach the form
        // then either.
        if (self == nullptr || QApplication::activeModalWidget() != nullptr) return;
        // A hidden control takes no clicks, by mouse or otherwise.
        if (self->control_.Visible()) self->control_.Click();
      },
      Qt::QueuedConnection);
}
