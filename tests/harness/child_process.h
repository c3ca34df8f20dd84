// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Child processes for the tests and benchmarks that run real programs: started with their own
// environment and working directory, and killed when their owner goes, so a failing test leaves
// nothing running.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// The full path of `program` found in PATH, or empty when it is not installed.
std::string FindInPath(const std::string& program);

struct ChildOptions {
  std::map<std::string, std::string> environment;  // set on top of the test's environment
  std::vector<std::string> unset_environment;      // removed from the test's environment
  std::string working_directory;                   // empty: the test's own
  std::string output_file;                         // stdout and stderr; empty: the test's own
  int inherited_fd = -1;                           // one more descriptor the child keeps open
};

class ChildProcess {
 public:
  // Starts argv[0] (looked up in PATH). Throws std::runtime_error when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The wait status once the child has ended, polling until `timeout`; nullopt if it still runs.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

  // True while the child has not ended (reaps it when it has).
  bool Running();

  // Ends the child at once, if it still runs.
  void Kill();

  // Asks the child to end (SIGTERM) and kills it if it has not within `grace`.
  void Stop(std::chrono::milliseconds grace);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A server started so that it writes one line to a pipe once it accepts clients (its display
// number, its bus address).
struct ReportingServer {
  std::unique_ptr<ChildProcess> process;
  std::string line;  // without its newline; empty when none came within the timeout
};

// Starts `argv`, in which "{fd}" stands for the pipe's descriptor, and waits up to `timeout`
// for its line. Throws std::runtime_error when it cannot start.
ReportingServer StartReportingServer(std::vector<std::string> argv, ChildOptions options,
                                     std::chrono::milliseconds timeout);

struct RunResult {
  int exit_code = -1;  // -1: killed by a signal or by the timeout
  std::string output;  // stdout
};

// Runs a short helper command to its end and collects its stdout; kills it after `timeout`.
RunResult Run(const std::vector<std::string>& argv, const ChildOptions& options,
              std::chrono::milliseconds timeout);

// A fresh private directory, removed with everything in it when the owner goes.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The whole text of a file, or empty if it cannot be read.
std::string ReadTextFile(const std::string& path);

}  // namespace harness
