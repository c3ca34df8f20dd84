// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A developer's build beside the game, as a load on every core: `make -j<cores>` compiling a
// small C++ file over and over, in a session of its own so that it ends with all its compilers.

#pragma once

#include <memory>
#include <string>

#include "harness/child_process.h"

namespace bench {

class BuildLoad {
 public:
  // Starts it in `folder`, its output into `log`.
  BuildLoad(const std::string& folder, const std::string& log);
  // Ends make and every compiler it started.
  ~BuildLoad();
  BuildLoad(const BuildLoad&) = delete;
  BuildLoad& operator=(const BuildLoad&) = delete;

 private:
  std::unique_ptr<harness::ChildProcess> make_;
};

}  // namespace bench
