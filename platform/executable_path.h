// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// The full path of the running program's own executable file (links resolved), whatever the
// working directory. Empty if the system cannot tell.
std::string ExecutablePath();

// The folder part of `path`: everything up to and including the last '/'.
std::string ExtractFilePath(const std::string& path);
