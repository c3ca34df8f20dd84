// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/descriptor_limit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Descriptor numbers below `limit` that are not open, counted no further than `enough`.
long FreeDescriptors(long limit, long enough) {
  long free = 0;
  for (long fd = 0; fd < limit && free < enough; ++fd) {
    // F_GETFD only queries the number and opens nothing, so the counting does not change the
    // count; it fails on a number that is not open.
    if (fcntl(static_cast<int>(fd), F_GETFD) < 0) ++free;
  }
  return free;
}

}  // namespace

void EnsureEnoughDescriptors(const char* program) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // An unlimited hard limit is the largest rlim_t, so FD_SETSIZE wins the minimum then.
  const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, FD_SETSIZE);
  if (limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    // The raised value is taken over only if the system accepted it, so the count below runs
    // against the limit really in force.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return;
  const long soft = static_cast<long>(limit.rlim_cur);
  // The count stops at kDescriptorsNeeded, so a smaller result means every number under the limit
  // was tried and is exact; the message derives the descriptors in use from it.
  const long free = FreeDescriptors(soft, kDescriptorsNeeded);
  if (free >= kDescriptorsNeeded) return;
  const std::string line =
      TooFewDescriptorsText(program != nullptr ? program : "", soft, free) + "\n";
  // Nothing else of the program runs yet: one write, then out, without atexit handlers.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  _exit(1);
}

std::string TooFewDescriptorsText(const std::string& program, long limit, long free) {
  const std::size_t slash = program.rfind('/');
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  const long taken = limit - free;
  // With a limit of 70 and 60 free, 10 are in use, and the advice is 64 + 10 = 74, which leaves 64
  // free.
  return name + ": cannot start: the limit on open files (RLIMIT_NOFILE, ulimit -n) is " +
         std::to_string(limit) + (taken > 0 ? " with " + std::to_string(taken) + " in use" : "") +
         ", and the game needs " + std::to_string(kDescriptorsNeeded) +
         " free; raise it (ulimit -n " + std::to_string(kDescriptorsNeeded + taken) +
         ") and start it again.";
}
