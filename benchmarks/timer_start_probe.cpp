// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Preloaded (LD_PRELOAD) into the game and the tick floor for tick to photon: notes when a
// program starts a timer, on the monotonic clock the bench reads, so that a tick is due at its
// timer's own start plus whole periods, not at the press that started it (how long a press
// takes to reach a program differs from press to press, and each side has only one).
//
// Each call of QObject::startTimer(int, Qt::TimerType) made from the program itself appends
// "<interval ms> <monotonic ns>\n" to the file MARROWTIDE_TIMER_START_LOG names, then starts
// the timer as Qt would. Qt's own calls inside its library do not come here.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void Note(int interval, long long at_ns) {
  const char* path = std::getenv("MARROWTIDE_TIMER_START_LOG");
  if (path == nullptr || *path == '\0') return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%d %lld\n", interval, at_ns);
  if (length > 0) (void)!write(fd, line, static_cast<size_t>(length));
  close(fd);
}

}  // namespace

// QObject::startTimer(int, Qt::TimerType), by its mangled name: `self` is the QObject.
extern "C" int _ZN7QObject10startTimerEiN2Qt9TimerTypeE(void* self, int interval, int type) {
  using StartTimer = int (*)(void*, int, int);
  static const auto next =
      reinterpret_cast<StartTimer>(dlsym(RTLD_NEXT, "_ZN7QObject10startTimerEiN2Qt9TimerTypeE"));
  if (next == nullptr) {
    std::fprintf(stderr, "timer start probe: QObject::startTimer not found\n");
    std::abort();
  }
  // Qt reads its clock for the first timeout right after this one.
  const long long at_ns = MonotonicNs();
  const int id = next(self, interval, type);
  Note(interval, at_ns);
  return id;
}
