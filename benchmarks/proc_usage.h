// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What a running process uses, read from /proc: CPU time and wake-ups per thread, memory.

#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// What one thread has used: time on a CPU (scheduler accounting, nanoseconds), how often it
// went to sleep and was woken again (voluntary context switches), and how often it was taken
// off a CPU while it still had work (involuntary ones).
struct ThreadUse {
  std::string name;
  double cpu_ns = 0;
  double wakeups = 0;
  double preempted = 0;
};

// Every thread of `pid` by thread id; empty when the process is gone.
std::map<int, ThreadUse> ThreadsOf(pid_t pid);

// Use over a wait, by kind of thread: the program's own main (UI) thread, SDL's audio thread,
// and the rest (Qt's X event reader and any other).
struct Usage {
  double seconds = 0;
  ThreadUse main, audio, other, total;
  std::string other_names;
  std::string detail;  // per thread: name, CPU ms and wake-ups over the wait
};

// What the threads used between two readings `seconds` apart.
Usage Difference(pid_t pid, const std::map<int, ThreadUse>& before,
                 const std::map<int, ThreadUse>& after, double seconds);

// The processes whose parent is `parent` and whose name (comm) is `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

// Every thread of each of `pids`, to compare two readings with CpuNsBetween.
using ThreadsOfProcesses = std::map<pid_t, std::map<int, ThreadUse>>;
ThreadsOfProcesses ThreadsOf(const std::vector<pid_t>& pids);

// The CPU time the processes' threads used between two readings, in nanoseconds. A thread
// that ended in between counts nothing, one that began counts all it used.
double CpuNsBetween(const ThreadsOfProcesses& before, const ThreadsOfProcesses& after);

double PercentOfCore(const ThreadUse& use, double seconds);
double MsPerMinute(const ThreadUse& use, double seconds);
double PerSecond(const ThreadUse& use, double seconds);

// Resident memory in MiB: all of it (VmRSS), its anonymous part (RssAnon: heap, stacks,
// private mappings; no shared libraries or files), and its proportional share (Pss: each page
// shared with other processes counted as its share of it).
struct Memory {
  double resident_mib = 0;
  double anonymous_mib = 0;
  double proportional_mib = 0;
};
Memory MemoryOf(pid_t pid);

}  // namespace bench
