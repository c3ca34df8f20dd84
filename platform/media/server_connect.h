// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// Why a sound server's stream could not be had: the server is not running at all (`absent`,
// so another may be tried), or it is there and failed or did not answer.
struct ServerFailure {
  bool absent = true;
  std::string text;
};
