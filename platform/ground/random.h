// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>

// The run-time's random generator: one sequence for the whole program.

// Restarts the sequence from the clock: the low 32 bits of the monotonic high-resolution
// clock, or the milliseconds since boot where that clock cannot be read.
void Randomize();

// The next number of the sequence, uniform in 0..range-1 (0 when range < 1).
int Random(int range);

// Replaces the clock that Randomize reads (an empty function restores the system's).
void SetRandomizeClock(std::function<std::uint32_t()> clock);
