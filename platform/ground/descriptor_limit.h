// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// Open files the program needs at once, with margin: a start with X, fonts, the sound server
// and the accessibility bus keeps about 27 descriptors open.
inline constexpr long kDescriptorsNeeded = 64;

// Called on the main thread before the toolkit or any other thread starts. Raises the soft
// limit on open files towards the hard one (no further than select()'s FD_SETSIZE, which some
// libraries still use) where it is lower; where fewer than kDescriptorsNeeded descriptors are
// still free under it, writes the one line of TooFewDescriptorsText to standard error and ends
// the process with exit status 1. A library that cannot get a descriptor would otherwise abort
// or leave the window half drawn. `program` is the name as started, for the line.
void EnsureEnoughDescriptors(const char* program);

// The line (without its newline) for a limit of `limit` open files of which only `free` are
// not yet taken. `program` is named at its start, without its folder.
std::string TooFewDescriptorsText(const std::string& program, long limit, long free);
