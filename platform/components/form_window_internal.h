// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

class TForm;
class TControl;
class TGraphicControl;

// The Qt window of a form: paints the form's colour and its graphic controls, turns a
// left-button press and release inside the same graphic control into that control's click, and
// tells the form when it is first exposed and when the window manager tells the frame it put
// around it. A window of fixed size keeps to it where the desktop lets it.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  TForm& Form() const { return form_; }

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
