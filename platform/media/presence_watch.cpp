// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/presence_watch_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

// Turns application-wide input events into one present-or-away state and reports its changes. The
// event filter passes presses to Noted, which restarts a single-shot timer; that timer running
// out, hiding and minimising end presence. All of them go through Set, which drops repeats, so the
// callback hears only transitions.
PresenceWatch::PresenceWatch(QWidget* window, std::chrono::milliseconds away_after,
                             std::function<void(bool)> changed)
    : window_(window), changed_(std::move(changed)) {
  away_.setSingleShot(true);
  away_.setInterval(away_after);
  QObject::connect(&away_, &QTimer::timeout, this, [this] { Set(false); });
  QCoreApplication::instance()->installEventFilter(this);
}

PresenceWatch::~PresenceWatch() { QCoreApplication::instance()->removeEventFilter(this); }

void PresenceWatch::Noted() {
  if (window_ == nullptr || !window_->isVisible() || window_->isMinimized()) return;
  // Restarts a running countdown: with 5000 ms, presses at 0 and 3000 end presence at 8000. It
  // starts before Set so that a callback hiding the window can still stop it.
  away_.start();
  Set(true);
}

bool PresenceWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
      // Widgets only: the window system's window sees the same press first.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
        Noted();
      }
      break;
    case QEvent::Hide:
      if (watched == window_) Set(false);
      break;
    case QEvent::WindowStateChange:
      if (watched == window_ && window_->isMinimized()) Set(false);
      break;
    default:
      break;
  }
  // Presses still reach their widgets, since the filter consumes nothing.
  return false;
}

void PresenceWatch::Set(bool present) {
  if (!present) away_.stop();
  if (present == present_) return;
  // Stored before the call, so a callback that reads Present or triggers another change meets the
  // new state.
  present_ = present;
  changed_(present);
}
