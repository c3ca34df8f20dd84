// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "build_load.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace bench {

BuildLoad::BuildLoad(const std::string& folder, const std::string& log) {
  std::ofstream(folder + "/load.cpp")
      << "#include <map>\n#include <regex>\n#include <string>\n"
         "int main(int argc, char** argv) {\n"
         "  std::map<std::string, std::regex> m{{\"a\", std::regex(\"a+b*\")}};\n"
         "  return std::regex_match(argv[0], m[\"a\"]) ? argc : 0;\n}\n";
  // A target per compile, more than a run ever reaches.
  std::ofstream(folder + "/Makefile") << "UNITS := $(shell seq 100000)\n"
                                         "all: $(UNITS)\n"
                                         "$(UNITS):\n"
                                         "\t@g++ -std=c++20 -O2 -c load.cpp -o /dev/null\n"
                                         ".PHONY: all $(UNITS)\n";
  harness::ChildOptions options;
  options.working_directory = folder;
  options.output_file = log;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  make_ = std::make_unique<harness::ChildProcess>(
      std::vector<std::string>{"setsid", "make", "-s", "-j" + std::to_string(cores)}, options);
}

BuildLoad::~BuildLoad() {
  // setsid made make the leader of a group of its own, whose id is its pid.
  kill(-make_->Pid(), SIGTERM);
  make_->Stop(std::chrono::seconds(2));
  kill(-make_->Pid(), SIGKILL);
}

}  // namespace bench
