// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "proc_usage.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// Yields an empty string when the file can't be opened, for example because the thread or process
// has just ended; the callers then see zeros or skip the entry.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after `key` on its line of a /proc status file, 0 when absent.
double StatusField(const std::string& status, const std::string& key) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    // The key has to stand at the start of the line: "voluntary_ctxt_switches:" also occurs inside
    // "nonvoluntary_ctxt_switches:". atof skips the blanks after the key and stops at the unit, so
    // "VmRSS:   2048 kB" gives 2048.
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size());
  }
  return 0;
}

}  // namespace

std::map<int, ThreadUse> ThreadsOf(pid_t pid) {
  std::map<int, ThreadUse> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return threads;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = tasks + "/" + entry->d_name;
    ThreadUse use;
    use.name = ReadText(base + "/comm");
    while (!use.name.empty() && use.name.back() == '\n') use.name.pop_back();
    // The first number in schedstat is the time spent on a CPU in nanoseconds; atof stops at the
    // blank after it.
    use.cpu_ns = std::atof(ReadText(base + "/schedstat").c_str());
    const std::string status = ReadText(base + "/status");
    use.wakeups = StatusField(status, "voluntary_ctxt_switches:");
    use.preempted = StatusField(status, "nonvoluntary_ctxt_switches:");
    threads[std::atoi(entry->d_name)] = use;
  }
  closedir(dir);
  return threads;
}

// Walks the later reading only, so a thread missing from `before` keeps its full counts and one
// missing from `after` drops out. A thread that goes from 5e6 to 8e6 ns adds 3e6 ns and is listed
// with 3.00 ms.
Usage Difference(pid_t pid, const std::map<int, ThreadUse>& before,
                 const std::map<int, ThreadUse>& after, double seconds) {
  Usage usage;
  usage.seconds = seconds;
  for (const auto& [tid, now] : after) {
    ThreadUse used = now;
    if (auto it = before.find(tid); it != before.end()) {
      used.cpu_ns -= it->second.cpu_ns;
      used.wakeups -= it->second.wakeups;
      used.preempted -= it->second.preempted;
    }
    ThreadUse* kind = &usage.other;
    // On Linux the main thread's id equals the process id, so it is recognised whatever its name
    // is.
    if (tid == pid) {
      kind = &usage.main;
    } else if (now.name.rfind("SDLAudio", 0) == 0) {
      kind = &usage.audio;
    } else if (usage.other_names.find(now.name) == std::string::npos) {
      usage.other_names += (usage.other_names.empty() ? "" : ",") + now.name;
    }
    char line[160];
    std::snprintf(line, sizeof line, "  %-16s %8.2f ms CPU %7.0f wake-ups %5.0f preempted\n",
                  now.name.c_str(), used.cpu_ns / 1e6, used.wakeups, used.preempted);
    usage.detail += line;
    // Each thread goes into one kind and into the total, so main, audio and other add up to total.
    for (ThreadUse* sum : {kind, &usage.total}) {
      sum->cpu_ns += used.cpu_ns;
      sum->wakeups += used.wakeups;
      sum->preempted += used.preempted;
    }
  }
  return usage;
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
  std::vector<pid_t> children;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return children;
  while (dirent* entry = readdir(dir)) {
    const pid_t pid = std::atoi(entry->d_name);
    // Entries of /proc that are not processes, such as "meminfo", turn into 0 here.
    if (pid <= 0) continue;
    // "pid (comm) state ppid ...": the name may hold spaces, so read past its last ')'.
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    // The kernel cuts a comm to 15 characters, so `name` must be given in that cut form. In "42 (a
    // b) S 7" the brackets are at 3 and 7, and the three characters from 4 on are compared.
    if (ppid == parent && stat.compare(open + 1, close - open - 1, name) == 0) {
      children.push_back(pid);
    }
  }
  closedir(dir);
  return children;
}

ThreadsOfProcesses ThreadsOf(const std::vector<pid_t>& pids) {
  ThreadsOfProcesses threads;
  for (pid_t pid : pids) threads[pid] = ThreadsOf(pid);
  return threads;
}

// The 1 passed as seconds has no effect, since only the CPU total is taken from the result. A
// process missing from `before` is set against an empty map and counts in full.
double CpuNsBetween(const ThreadsOfProcesses& before, const ThreadsOfProcesses& after) {
  double total = 0;
  for (const auto& [pid, threads] : after) {
    const auto earlier = before.find(pid);
    total += Difference(pid, earlier != before.end() ? earlier->second : std::map<int, ThreadUse>{},
                        threads, 1)
                 .total.cpu_ns;
  }
  return total;
}

// `seconds` must not be zero. With 6e6 ns over 10 s this gives 0.06 %, and MsPerMinute gives 36.
double PercentOfCore(const ThreadUse& use, double seconds) {
  return use.cpu_ns / 1e9 / seconds * 100;
}
double MsPerMinute(const ThreadUse& use, double seconds) { return use.cpu_ns / 1e6 * 60 / seconds; }
double PerSecond(const ThreadUse& use, double seconds) { return use.wakeups / seconds; }

Memory MemoryOf(pid_t pid) {
  const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
  const std::string rollup = ReadText("/proc/" + std::to_string(pid) + "/smaps_rollup");
  // The kernel reports these fields in units of 1024 bytes, hence the division to get MiB. A field
  // that can't be read comes out as 0.
  return {StatusField(status, "VmRSS:") / 1024.0, StatusField(status, "RssAnon:") / 1024.0,
          StatusField(rollup, "Pss:") / 1024.0};
}

}  // namespace bench
