// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// Clang's thread-safety annotations, so that `-Wthread-safety` checks which lock guards what
// (./test builds the platform with clang for that); other compilers read them as nothing.
#if defined(__clang__)
#define MARROWTIDE_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define MARROWTIDE_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) MARROWTIDE_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY MARROWTIDE_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(lock) MARROWTIDE_THREAD_ATTRIBUTE(guarded_by(lock))
#define PT_GUARDED_BY(lock) MARROWTIDE_THREAD_ATTRIBUTE(pt_guarded_by(lock))
#define REQUIRES(...) MARROWTIDE_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) MARROWTIDE_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MARROWTIDE_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(lock) MARROWTIDE_THREAD_ATTRIBUTE(assert_capability(lock))

// Holds `Mutex` (a class with Lock and Unlock, annotated as a capability) for a scope.
template <typename Mutex>
class SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  ~ScopedLock() RELEASE() { mutex_.Unlock(); }

 private:
  Mutex& mutex_;
};
