// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/executable_path.h"

#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// What NoteProgramStart found.
std::string& NotedProgramFile() {
  static std::string path;
  return path;
}

// `path` with links resolved, if it names a regular file; else empty.
std::string ResolvedRegularFile(const std::string& path) {
  if (path.empty()) return {};
  const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  struct stat status {};
  if (resolved == nullptr || stat(resolved.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {};
  }
  return resolved.get();
}

}  // namespace

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? NotedProgramFile() : path.string();
}

void NoteProgramStart(const char* program) {
  // The kernel keeps the path it was asked to run with the process's start-up data.
  const auto* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  NotedProgramFile() =
      ProgramFileFrom(executed != nullptr ? executed : "", program != nullptr ? program : "");
}

std::string ProgramFileFrom(const std::string& executed, const std::string& program) {
  std::string file = ResolvedRegularFile(executed);
  if (file.empty() && program.find('/') != std::string::npos) file = ResolvedRegularFile(program);
  return file;
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
