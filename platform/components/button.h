// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/components/win_control.h"

// A push button. A left click, or Space or Enter while it has the focus, raises OnClick.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  const PropertyTable& Properties() const override;

 private:
  std::string caption_;
};
