// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/error_text.h"

std::string ErrorBoxText(const std::string& message) {
  // Every byte of a multi-byte UTF-8 character is above '.', as is the character itself.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + '.';
  }
  return message;
}
