// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Runs a program where /proc tells it nothing, as in a minimal container: in a mount namespace
// of its own with an empty tmpfs over /proc.
//   proc_hider [--by-descriptor] FILE ARGV0 [ARG...]
// runs FILE with the argument list ARGV0 ARG...; with --by-descriptor through fexecve of an
// open descriptor, so that the system's record of the path it ran names only /dev/fd/N.
// Needs root, or unprivileged user namespaces. When the namespace cannot be made, prints
// "proc_hider: <step>: <reason>" on standard output, for the test to show, and exits 125; where
// the reason is that the kernel gives no user namespace to a chrooted process, which nothing
// installed can change, it prints "proc_hider: no user namespace inside a chroot: ..." and
// exits 77.

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

[[noreturn]] void Fail(const std::string& step) {
  std::cout << "proc_hider: " << step << ": " << std::strerror(errno) << std::endl;
  _exit(125);
}

// The first number in `file`, or -1 when it cannot be read.
long ReadNumber(const char* file) {
  long value = -1;
  std::ifstream(file) >> value;
  return value;
}

// Whether this process runs chrooted: its root is no mount point of its own, so the mount table
// as it sees it has no mount on "/". Unknown (false) without a mounted /proc.
bool Chrooted() {
  std::ifstream table("/proc/self/mountinfo");
  if (!table) return false;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    fields >> id >> parent >> device >> root >> mount_point;
    if (mount_point == "/") return false;
  }
  return true;
}

// Why the kernel refused an ordinary user a user namespace (errno as unshare left it).
std::string UserNamespaceRefusal() {
  if (errno == ENOSPC) return "the limit user.max_user_namespaces is reached or 0";
  if (errno != EPERM) return std::strerror(errno);
  if (ReadNumber("/proc/sys/kernel/unprivileged_userns_clone") == 0) {
    return "unprivileged user namespaces are off (sysctl kernel.unprivileged_userns_clone=0)";
  }
  if (ReadNumber("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == 1) {
    return "AppArmor restricts them (sysctl kernel.apparmor_restrict_unprivileged_userns=1)";
  }
  return "the kernel or a security policy (a container's seccomp filter, say) refuses them";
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
      if (errno == EPERM && Chrooted()) {
        std::cout << "proc_hider: no user namespace inside a chroot: the kernel gives none to a "
                     "chrooted process, so only root can hide /proc here"
                  << std::endl;
        _exit(77);
      }
      const std::string reason = UserNamespaceRefusal();
      std::cout << "proc_hider: making a user namespace as an ordinary user: " << reason
                << std::endl;
      _exit(125);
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
