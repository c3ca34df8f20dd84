// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

// Whether someone is at a window: from a press of a mouse button or a key on it or any of its
// widgets (or a Noted call) until none has come for `away_after`, or until the window is
// hidden or minimised. It watches the application's events, so presses on child widgets count.
// UI thread only; `changed` is called with each change, never from within the constructor.
class PresenceWatch : public QObject {
 public:
  PresenceWatch(QWidget* window, std::chrono::milliseconds away_after,
                std::function<void(bool present)> changed);
  ~PresenceWatch() override;
  PresenceWatch(const PresenceWatch&) = delete;
  PresenceWatch& operator=(const PresenceWatch&) = delete;

  // As a press: someone is at the window from now on, if it is shown and not minimised.
  void Noted();
  bool Present() const { return present_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Set(bool present);

  const QPointer<QWidget> window_;
  QTimer away_;
  const std::function<void(bool)> changed_;
  bool present_ = false;
};
