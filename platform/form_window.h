// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

class TForm;
class TControl;
class TGraphicControl;

// The Qt window of a form: paints the form's colour and its graphic controls, and turns a
// left-button press and release inside the same graphic control into that control's click.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  // Drops a pending press on `control`, which is going away.
  void Forget(const TControl* control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TForm& form_;
  TGraphicControl* pressed_ = nullptr;
};
