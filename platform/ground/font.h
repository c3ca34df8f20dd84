// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/ground/color.h"

// A font as the stored description gives it. A negative height asks for characters of that
// many pixels, not counting internal leading; a positive one for a whole cell that high.
struct TFont {
  std::string name = "MS Sans Serif";
  int height = -11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  TColor color = clWindowText;
};
