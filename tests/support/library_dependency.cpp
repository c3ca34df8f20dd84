// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A library that another needs, built where the loader does not look: see
// library_needing_another.cpp.

extern "C" int marrowtide_needed_function() { return 1; }
