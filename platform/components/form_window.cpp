// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/form_window_internal.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/components/control_observer.h"
#include "platform/components/form.h"
#include "platform/components/graphic_control.h"
#include "platform/ground/qt_convert_internal.h"

FormWindow::FormWindow(TForm& form) : QWidget(nullptr), form_(form) {
  // Graphic controls are drawn over an opaque fill; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (ControlObserver* observer = InstalledControlObserver()) observer->FormWindowMade();
}

void FormWindow::Forget(const TControl* control) {
  if (pressed_ == control) pressed_ = nullptr;
}

void FormWindow::paintEvent(QPaintEvent* event) {
  if (!exposed_) {
    exposed_ = true;
    // Moving the window is no business of a paint: the form hears of it just after.
    QTimer::singleShot(0, this, [this] { form_.WindowExposed(); });
  }
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, ToQColor(form_.Color()));
  form_.PaintControls(painter, {area.x(), area.y(), area.width(), area.height()});
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  pressed_ = form_.GraphicControlAt(at.x(), at.y());
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ == nullptr) return;
  TGraphicControl* control = pressed_;
  pressed_ = nullptr;
  const QPoint at = event->position().toPoint();
  // A control hidden while the button was down is not clicked.
  if (control->Visible() && control->BoundsRect().Contains(at.x(), at.y())) control->Click();
}
