// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Runs a program where /proc tells it nothing, as in a minimal container: in a mount namespace
// of its own with an empty tmpfs over /proc.
//   proc_hider [--by-descriptor] FILE ARGV0 [ARG...]
// runs FILE with the argument list ARGV0 ARG...; with --by-descriptor through fexecve of an
// open descriptor, so that the system's record of the path it ran names only /dev/fd/N.
// Needs root, or unprivileged user namespaces. When the namespace cannot be made, prints
// "proc_hider: <step>: <reason>" on standard output, for the test to show, and exits 125.

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

extern char** environ;

namespace {

[[noreturn]] void Fail(const std::string& step) {
  std::cout << "proc_hider: " << step << ": " << std::strerror(errno) << std::endl;
  _exit(125);
}

}  // namespace

int main(int argc, char* argv[]) {
  int first = 1;
  const bool by_descriptor = argc > 1 && std::string(argv[1]) == "--by-descriptor";
  if (by_descriptor) ++first;
  if (argc - first < 2) {
    std::cout << "proc_hider: usage: proc_hider [--by-descriptor] FILE ARGV0 [ARG...]" << std::endl;
    return 125;
  }
  const char* file = argv[first];
  char** program_argv = argv + first + 1;
  // As root a mount namespace is enough; otherwise a user namespace gives the right to mount.
  if (unshare(CLONE_NEWNS) != 0) {
    if (errno != EPERM) Fail("making a mount namespace");
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      Fail(
          "making a user namespace (as an ordinary user this needs unprivileged user "
          "namespaces: sysctl kernel.unprivileged_userns_clone=1 and user.max_user_namespaces "
          "above 0)");
    }
  }
  // Keep the mount below from reaching the rest of the system: the mount on /proc, its parent,
  // stops passing mounts on. (Not /, which in a chroot is no mount point.) Where /proc is no
  // mount point, no proc file system is mounted there, and there is nothing to hide.
  if (mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    if (errno != EINVAL) Fail("making the mount on /proc private");
    if (access("/proc/self", F_OK) == 0) Fail("/proc shows processes but is no mount point");
  } else if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
    Fail("mounting a tmpfs over /proc");
  }
  if (by_descriptor) {
    const int descriptor = open(file, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) Fail(std::string("opening ") + file);
    fexecve(descriptor, program_argv, environ);
  } else {
    execv(file, program_argv);
  }
  Fail(std::string("running ") + file);
}
