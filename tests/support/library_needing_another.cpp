// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A library that is there but cannot be loaded, as SDL2 is where libpulse is missing: it needs
// library_dependency.cpp's library, which lies where the loader does not look.

extern "C" int marrowtide_needed_function();

extern "C" int marrowtide_needing_function() { return marrowtide_needed_function(); }
