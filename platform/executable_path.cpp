// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

// Asks the kernel for the running program's file through a link in /proc, and cuts paths after
// their last slash.
std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The + 1 keeps the slash: "/opt/run" gives "/opt/", "run" an empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
