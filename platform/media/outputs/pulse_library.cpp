// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/pulse_library_p.h"

// Builds the table in a function-local static, so threads that race on the first call share one
// load.
const PulseLibrary& Pulse() {
  static const PulseLibrary loaded = LoadLibraryTable<PulseLibrary>(
      "libpulse.so.0", [](SharedLibrary& library, PulseLibrary& table) {
        MARROWTIDE_PULSE_FUNCTIONS(MARROWTIDE_FIND_LIBRARY_FUNCTION)
      });
  return loaded;
}
