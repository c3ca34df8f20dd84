// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/random.h"

#include <time.h>

#include <random>

namespace {

// Keeps one generator and one replaceable clock for the process; Randomize seeds the first from
// the second, and Random draws from it. Until Randomize is called, the generator has its fixed
// default seed, so each run gives the same sequence.
std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

std::function<std::uint32_t()>& InjectedClock() {
  static std::function<std::uint32_t()> clock;
  return clock;
}

std::uint32_t ReadClock() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
    const std::uint64_t nanoseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                                      static_cast<std::uint64_t>(now.tv_nsec);
    // The cast keeps the low 32 bits, which wrap about every 4.3 seconds.
    return static_cast<std::uint32_t>(nanoseconds);
  }
  // Milliseconds since boot, from the coarse clock that needs no high-resolution source.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace

void Randomize() {
  const std::uint32_t reading = InjectedClock() ? InjectedClock()() : ReadClock();
  Generator() = std::mt19937(reading);
}

int Random(int range) {
  // Returns without drawing, so the sequence does not advance; the distribution below also needs
  // range - 1 to be at least 0.
  if (range < 1) return 0;
  return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

// Takes effect at the next Randomize; the current sequence goes on.
void SetRandomizeClock(std::function<std::uint32_t()> clock) { InjectedClock() = std::move(clock); }
