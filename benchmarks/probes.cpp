// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "probes.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

namespace probes {

namespace {

std::atomic<long> jpeg_decodes{0};

template <typename Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "probes: %s not found in the libraries\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long JpegDecodes() { return jpeg_decodes.load(); }

}  // namespace probes

extern "C" {

boolean jpeg_start_decompress(j_decompress_ptr cinfo) {
  using Start = boolean (*)(j_decompress_ptr);
  static const Start next = probes::Next<Start>("jpeg_start_decompress");
  probes::jpeg_decodes.fetch_add(1);
  return next(cinfo);
}

}  // extern "C"
