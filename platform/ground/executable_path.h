// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// The full path of the running program's own executable file (links resolved), whatever the
// working directory: what /proc/self/exe names where the system has it, else what
// NoteProgramStart found. Empty if neither tells.
std::string ExecutablePath();

// Finds, for ExecutablePath on systems without a readable /proc, where the program's file lies
// (ProgramFileFrom with the path the system was asked to run and `program`, argv[0]), now,
// before anything can change the working directory. TApplication calls this when it is made.
void NoteProgramStart(const char* program);

// Where the program's file lies, told without /proc: `executed`, the path given to the system
// to run (relative to the working directory unless absolute), else `program` if it holds a
// slash. A bare program name is not looked up in PATH: the search could find another copy of
// the program, whose sound would then be played. Each is resolved against the working
// directory now, links followed, and taken only if it names a regular file; empty if neither
// does.
std::string ProgramFileFrom(const std::string& executed, const std::string& program);

// The folder part of `path`: everything up to and including the last '/'.
std::string ExtractFilePath(const std::string& path);
