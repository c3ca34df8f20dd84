// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

class TForm;
class TControl;
class TGraphicControl;

// The Qt window of a form: paints the form's colour and its graphic controls, turns a
// left-button press and release inside the same graphic control into that control's click, and
// tells the form when it is first exposed.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  TForm& Form() const { return form_; }

  // Drops a pending press on `control`, which is going away.
  void Forget(const TControl* control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TForm& form_;
  TGraphicControl* pressed_ = nullptr;
  bool exposed_ = false;
};
