// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "harness/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Sets up the forked child and replaces it with the program; reports a failed exec through
// `error_fd` (closed on a successful exec) and never returns.
[[noreturn]] void BecomeChild(const std::vector<std::string>& argv, const ChildOptions& options,
                              pid_t parent, int stdout_fd, int error_fd) {
  // Die with the test, even when the test itself is killed (e.g. by CTest's timeout).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal only covers a parent that dies after the prctl call. If the parent went
  // between fork and prctl, the child already has another parent and ends here.
  if (getppid() != parent) _exit(127);
  auto fail = [error_fd](int error) {
    const ssize_t ignored = write(error_fd, &error, sizeof error);
    (void)ignored;
    // _exit rather than exit: the child holds copies of the test's atexit handlers and stdio
    // buffers, which must not run or be flushed twice.
    _exit(127);
  };
  // Done before the output file is opened and the program looked up, so relative paths for either
  // are resolved in the new directory.
  if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
    fail(errno);
  }
  // Removal comes before setting, so a name found in both lists ends with the value from
  // `environment`.
  for (const std::string& name : options.unset_environment) unsetenv(name.c_str());
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  if (!options.output_file.empty()) {
    // Append mode keeps what earlier children wrote to the same file, and lets several writers
    // share it without overwriting each other.
    const int out = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0) fail(errno);
    dup2(out, STDERR_FILENO);
    // With a stdout_fd, as Run passes, stdout goes to that pipe and only stderr to the file.
    if (stdout_fd < 0) dup2(out, STDOUT_FILENO);
    close(out);
  }
  // The copy made by dup2 does not carry close-on-exec, so stdout survives the exec although the
  // pipe itself was opened with O_CLOEXEC.
  if (stdout_fd >= 0) dup2(stdout_fd, STDOUT_FILENO);
  const int devnull = open("/dev/null", O_RDONLY);
  if (devnull >= 0) dup2(devnull, STDIN_FILENO);
  // The flag is cleared in the child's own copy only. The test's descriptor keeps it, so other
  // children do not inherit the pipe.
  if (options.inherited_fd >= 0) {
    const int flags = fcntl(options.inherited_fd, F_GETFD);
    fcntl(options.inherited_fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  fail(errno);
  _exit(127);
}

// Forks and execs; returns the pid once the exec has succeeded, throws when it has not.
pid_t Start(const std::vector<std::string>& argv, const ChildOptions& options, int stdout_fd) {
  if (argv.empty()) throw std::runtime_error("no program to start");
  int error_pipe[2];
  // Both outcomes of the exec arrive through this pipe: success closes the write end and the
  // parent reads end-of-file, failure sends the errno as an int.
  if (pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(error_pipe[0]);
    close(error_pipe[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    close(error_pipe[0]);
    BecomeChild(argv, options, parent, stdout_fd, error_pipe[1]);
  }
  // The parent's write end has to go first, or the read below would never see end-of-file after a
  // successful exec.
  close(error_pipe[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(error_pipe[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(error_pipe[0]);
  // An errno arrived, so the child is exiting with 127 and is reaped here, as no ChildProcess will
  // own it. A missing program gives ENOENT, for example.
  if (got > 0) {
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(error));
  }
  return pid;
}

// Reads the first line written to `fd`; empty on EOF or timeout.
std::string ReadLine(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    // Worked out anew on each pass, so interrupts and partial lines do not extend the timeout. A
    // poll that runs out comes back here and finds nothing left.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End-of-file before a newline drops the partial text, so a caller never takes half an address
    // for a whole one.
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Cuts the newline and anything read after it: "a\nb" gives "a".
  text.resize(text.find('\n'));
  return text;
}

}  // namespace

std::string FindInPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options)
    : pid_(Start(argv, options, -1)) {}

ChildProcess::~ChildProcess() { Kill(); }

// The result is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 3
// appears as 768 on Linux. The child is checked before the deadline, so a zero timeout still polls
// once.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

// Once status_ is set the pid is neither waited for nor signalled again by this class, because the
// kernel may give a reaped pid to another process.
bool ChildProcess::Running() {
  if (status_) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) status_ = status;
  return !status_;
}

void ChildProcess::Kill() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (!WaitForExit(grace)) Kill();
}

RunResult Run(const std::vector<std::string>& argv, const ChildOptions& options,
              std::chrono::milliseconds timeout) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid;
  try {
    pid = Start(argv, options, out[1]);
  } catch (...) {
    close(out[0]);
    close(out[1]);
    throw;
  }
  // Without this the test itself would hold the pipe open, and the loop would run to the timeout
  // instead of seeing end-of-file.
  close(out[1]);
  RunResult result;
  const auto deadline = Clock::now() + timeout;
  bool timed_out = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd readable{out[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  // The kill must precede the blocking waitpid, which would otherwise wait for a command that is
  // still running.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = (!timed_out && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

ReportingServer StartReportingServer(std::vector<std::string> argv, ChildOptions options,
                                     std::chrono::milliseconds timeout) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  for (std::string& arg : argv) {
    const auto at = arg.find("{fd}");
    // "--print-address={fd}" becomes "--print-address=7" when the pipe's write end is 7. Fork
    // keeps descriptor numbers, so the number is right in the child too.
    if (at != std::string::npos) arg.replace(at, 4, std::to_string(ready[1]));
  }
  options.inherited_fd = ready[1];
  ReportingServer server;
  try {
    server.process = std::make_unique<ChildProcess>(argv, options);
  } catch (...) {
    close(ready[0]);
    close(ready[1]);
    throw;
  }
  // Leaves the server as the holder of the write end, so one that dies without reporting ends
  // ReadLine at once instead of after the timeout.
  close(ready[1]);
  server.line = ReadLine(ready[0], timeout);
  close(ready[0]);
  return server;
}

TempDirectory::TempDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/marrowtide-e2e-XXXXXX";
  // mkdtemp fills in the X's in place and creates the folder for this user alone, so `pattern`
  // holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace harness
