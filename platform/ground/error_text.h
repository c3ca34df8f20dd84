// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// The text of an error box: the message, with a full stop appended when its last character
// sorts after "." in character code order (letters, digits, most other characters), and
// left alone when it ends in ".", "!", ")", a space, or is empty. UTF-8 in and out.
std::string ErrorBoxText(const std::string& message);
