// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/thread_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local bool watched = false;
thread_local thread_watch::Counts counts;

void NoteHeap() {
  if (watched) ++counts.heap_calls;
}

// The next definitions in the lookup order, found once. dlsym may itself allocate; what it asks
// for meanwhile comes from a small arena that is never given back.
struct Next {
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
  int (*posix_memalign)(void**, std::size_t, std::size_t);
  void* (*aligned_alloc)(std::size_t, std::size_t);
  int (*mutex_lock)(pthread_mutex_t*);
  int (*mutex_trylock)(pthread_mutex_t*);
};

alignas(std::max_align_t) unsigned char arena[1 << 16];
std::size_t arena_used = 0;
bool resolving = false;

void* FromArena(std::size_t size) {
  const std::size_t step =
      (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (arena_used + step > sizeof arena) std::abort();
  void* block = arena + arena_used;
  arena_used += step;
  return block;
}

bool InArena(const void* block) {
  return block >= static_cast<const void*>(arena) &&
         block < static_cast<const void*>(arena + sizeof arena);
}

template <typename Function>
Function Find(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Resolved by the first call, which comes before any thread starts; a function-local static
// would take a guard that a sanitizer's runtime intercepts before it is ready.
Next next;
bool resolved = false;

const Next& TheNext() {
  if (!resolved) {
    resolving = true;
    next = {Find<decltype(Next::malloc)>("malloc"),
            Find<decltype(Next::calloc)>("calloc"),
            Find<decltype(Next::realloc)>("realloc"),
            Find<decltype(Next::free)>("free"),
            Find<decltype(Next::posix_memalign)>("posix_memalign"),
            Find<decltype(Next::aligned_alloc)>("aligned_alloc"),
            Find<decltype(Next::mutex_lock)>("pthread_mutex_lock"),
            Find<decltype(Next::mutex_trylock)>("pthread_mutex_trylock")};
    resolving = false;
    resolved = true;
  }
  return next;
}

}  // namespace

namespace thread_watch {

Counts Current() { return counts; }

void Watch(bool on) {
  TheNext();
  watched = on;
}

}  // namespace thread_watch

extern "C" {

void* malloc(std::size_t size) {
  if (resolving) return FromArena(size);
  NoteHeap();
  return TheNext().malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  if (resolving) return FromArena(count * size);  // the arena starts zeroed and is never reused
  NoteHeap();
  return TheNext().calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  NoteHeap();
  return TheNext().realloc(block, size);
}

void free(void* block) {
  if (block == nullptr || InArena(block)) return;
  NoteHeap();
  TheNext().free(block);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  NoteHeap();
  return TheNext().posix_memalign(block, alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  NoteHeap();
  return TheNext().aligned_alloc(alignment, size);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  if (watched) ++counts.mutex_locks;
  return TheNext().mutex_lock(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  if (watched) ++counts.mutex_locks;
  return TheNext().mutex_trylock(mutex);
}

}  // extern "C"

// operator new and delete on the counted malloc and free, so that a sanitizer's own operator
// new, which would not pass through malloc, is not used.
namespace {

void* Allocate(std::size_t size) {
  void* block = malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  void* block = nullptr;
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&block, align, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
void operator delete(void* block, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { free(block); }
