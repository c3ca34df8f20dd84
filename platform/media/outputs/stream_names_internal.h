// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// How a stream names itself to the sound server and the desktop's mixers.
struct StreamNames {
  std::string application;
  std::string icon;
};
