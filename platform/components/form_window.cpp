// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/form_window_internal.h"

#include <QMargins>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/components/control_observer.h"
#include "platform/components/form.h"
#include "platform/components/frame_extents_p.h"
#include "platform/components/graphic_control.h"
#include "platform/ground/qt_convert_internal.h"

namespace {

// The pixel of the client area that a pointer at `position` is in, at the device pixel ratio
// `ratio`: the one whose span of device pixels (those whose centres it holds, as Qt paints it)
// holds the device pixel the pointer is at. At a ratio above 1 a position has a fraction.
QPoint LogicalPixel(const QPointF& position, double ratio) {
  const auto pixel = [ratio](double at) {
    const double device = std::round(at * ratio);
    return static_cast<int>(std::ceil((device + 0.5) / ratio)) - 1;
  };
  return {pixel(position.x()), pixel(position.y())};
}

}  // namespace

FormWindow::FormWindow(TForm& form) : QWidget(nullptr), form_(form) {
  // Graphic controls are drawn over an opaque fill; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (ControlObserver* observer = InstalledControlObserver()) observer->FormWindowMade();
}

QRect FormWindow::ClientArea() const {
  if (!Fixed()) return rect();
  const QSize client = minimumSize();
  return {QPoint(std::max(0, (width() - client.width()) / 2),
                 std::max(0, (height() - client.height()) / 2)),
          client};
}

void FormWindow::Forget(const TControl* control) {
  if (pressed_ == control) pressed_ = nullptr;
}

void FormWindow::AwaitFrameExtents(bool hold_painting) {
  awaiting_frame_ = true;
  if (!hold_painting) return;
  setUpdatesEnabled(false);
  // A window manager slower than this is let show the window where it is, and moves it later.
  QTimer::singleShot(1000, this, [this] { setUpdatesEnabled(true); });
}

bool FormWindow::nativeEvent(const QByteArray& event_type, void* message, qintptr* result) {
  if (awaiting_frame_) {
    if (const std::optional<QMargins> frame =
            FrameExtentsToldIn(*windowHandle(), event_type, message)) {
      awaiting_frame_ = false;
      form_.FrameTold(*frame);
      setUpdatesEnabled(true);
    }
  }
  return QWidget::nativeEvent(event_type, message, result);
}

namespace {

constexpr Qt::WindowStates kLarger = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) KeepToSize();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  form_.ClientAreaMoved();
  KeepToSize();
}

void FormWindow::KeepToSize() {
  if (!Fixed()) return;
  if (windowState() & kLarger) {
    // Through the window, not the widget: the widget would move the window back to the
    // geometry it noted as the state came, which may be the larger state's already.
    windowHandle()->setWindowStates(windowState() & ~kLarger);
  } else if (size() == minimumSize()) {
    size_asked_ = false;
  } else if (!size_asked_) {
    size_asked_ = true;
    // Asked of the window, not the widget: the widget would take the size as granted at once,
    // and a desktop that keeps the larger size may say nothing more, leaving the widget's size,
    // and so where it paints the form, wrong.
    QTimer::singleShot(0, this, [this] {
      if (size() != minimumSize()) windowHandle()->resize(minimumSize());
    });
  }
  NoteWhetherForced();
}

void FormWindow::NoteWhetherForced() {
  const bool forced = size() != minimumSize() || (windowState() & kLarger);
  if (forced_ && !forced) {
    // The desktop may leave it where the larger window was.
    QTimer::singleShot(0, this, [this] { form_.SizeRestored(); });
  }
  forced_ = forced;
}

void FormWindow::paintEvent(QPaintEvent* event) {
  if (!exposed_) {
    exposed_ = true;
    // Moving the window is no business of a paint: the form hears of it just after.
    QTimer::singleShot(0, this, [this] { form_.WindowExposed(); });
  }
  QPainter painter(this);
  painter.fillRect(event->rect(), ToQColor(form_.Color()));
  const QRect client = ClientArea();
  const QRect area = event->rect().intersected(client).translated(-client.topLeft());
  if (area.isEmpty()) return;
  painter.translate(client.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), client.size()));
  form_.PaintControls(painter, {area.x(), area.y(), area.width(), area.height()});
}

std::optional<QPoint> FormWindow::ClientPixel(const QPointF& position) const {
  const QPoint at = LogicalPixel(position, devicePixelRatioF());
  const QRect client = ClientArea();
  if (!client.contains(at)) return std::nullopt;
  return at - client.topLeft();
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<QPoint> at = ClientPixel(event->position());
  pressed_ = at ? form_.GraphicControlAt(at->x(), at->y()) : nullptr;
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ == nullptr) return;
  TGraphicControl* control = pressed_;
  pressed_ = nullptr;
  const std::optional<QPoint> at = ClientPixel(event->position());
  // A control hidden while the button was down is not clicked.
  if (at && control->Visible() && control->BoundsRect().Contains(at->x(), at->y())) {
    control->Click();
  }
}
