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
// around it.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  TForm& Form() const { return form_; }

  // Drops a pending press on `control`, which is going away.
  void Forget(const TControl* control);

  // Called before the window is first shown, where the window manager tells the frame only once
  // it has framed the window: nothing is painted until it has told (or a second has passed), so
  // that the form can place the window by its frame before it is first seen.
  void AwaitFrameExtents();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  TForm& form_;
  TGraphicControl* pressed_ = nullptr;
  bool exposed_ = false;
  bool awaiting_frame_ = false;
};
