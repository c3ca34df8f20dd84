// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/button.h"

#include <QPushButton>

#include "platform/qt_convert.h"

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton) {
  auto* button = static_cast<QPushButton*>(Handle());
  // Outside a dialog Qt presses a focused button on Space only; Enter presses it too here.
  button->setAutoDefault(true);
  QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
}

void TButton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  static_cast<QPushButton*>(Handle())->setText(ToQString(caption_));
}
