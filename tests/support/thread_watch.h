// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// Counts what a watched thread asks of the heap and of pthread mutexes: the binary that links
// thread_watch.cpp routes malloc, free and their kin, operator new and delete, and
// pthread_mutex_lock through counters, on to the library that would have served them (the C
// library, or a sanitizer's runtime). Locks taken in Qt's own futex-based mutexes are not seen.

#include <cstdint>

namespace thread_watch {

struct Counts {
  std::uint64_t heap_calls = 0;
  std::uint64_t mutex_locks = 0;
};

// The calling thread's counts so far; they grow only while the thread is watched.
Counts Current();
// Starts or stops counting on the calling thread.
void Watch(bool on);

}  // namespace thread_watch
