// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <optional>

class TForm;
class TControl;
class TGraphicControl;

// The Qt window of a form: paints the form's colour and its graphic controls, turns a
// left-button press and release inside the same graphic control into that control's click, and
// tells the form when it is first exposed and when the window manager tells the frame it put
// around it. A window of fixed size keeps to it where the desktop lets it; where the desktop
// holds it larger, the form's client area stays at its size in the middle, the margin around it
// in the form's colour.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  TForm& Form() const { return form_; }

  // Where the form's client area lies in the window (see ControlParent::ClientAreaInWindow).
  QRect ClientArea() const;

  // Drops a pending press on `control`, which is going away.
  void Forget(const TControl* control);

  // Called where the window manager tells the frame only once it has framed the window: the
  // form hears the next frame it tells. Before the window is first shown, with `hold_painting`:
  // nothing is painted until it has told (or a second has passed), so that the form can place
  // the window by its frame before it is first seen.
  void AwaitFrameExtents(bool hold_painting);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;
  // A window of fixed size that the desktop makes full-screen or maximized, or resizes, asks to
  // be put back to its size.
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Fixed() const { return minimumSize() == maximumSize(); }
  // The pixel of the client area that a pointer at `position` in the window is in; nullopt
  // outside the client area.
  std::optional<QPoint> ClientPixel(const QPointF& position) const;

  TForm& form_;
  TGraphicControl* pressed_ = nullptr;
  bool exposed_ = false;
  bool awaiting_frame_ = false;
  // Leaves a full-screen or maximized state, or asks once for the window's size back.
  void KeepToSize();
  // Tells the form once the window is back to its size and state after the desktop forced
  // others on it.
  void NoteWhetherForced();

  // Whether the window has asked for its size back since the desktop last resized it: it asks
  // once, so that a desktop that insists is not answered for ever.
  bool size_asked_ = false;
  // Whether the desktop has forced a size or state on the window that it has not left yet.
  bool forced_ = false;
};
