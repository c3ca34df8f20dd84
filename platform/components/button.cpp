// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/button.h"

#include <QPushButton>

#include "platform/ground/qt_convert_internal.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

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

const PropertyTable& TButton::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TButton>(
      TWinControl::Properties(),
      {
          {"Caption", SetWith(&TButton::SetCaption, &PropertyValue::AsString)},
          {"OnClick", StoreWith(&TButton::OnClick, &PropertyValue::AsHandler)},
      });
  return properties;
}
