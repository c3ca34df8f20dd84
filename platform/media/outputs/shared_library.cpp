// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/shared_library_p.h"

#include <dlfcn.h>

namespace {

// The loader's own words for the last failure; dlerror() may be null.
std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? text : "no reason given";
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) return;
  // The loader names the file it could not open first: the library itself, or one it needs.
  const std::string error = LoaderError();
  if (error.rfind(soname_ + ": cannot open shared object file", 0) == 0) {
    failure_ = "The library " + soname_ + " is not installed: " + error;
  } else {
    failure_ = "The library " + soname_ + " is there but cannot be loaded: " + error;
  }
}

void* SharedLibrary::Lookup(const char* name) {
  if (!failure_.empty()) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) {
    failure_ = "The library " + soname_ + " has no " + name + ": " + LoaderError();
  }
  return symbol;
}
