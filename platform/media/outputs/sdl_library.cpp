// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/sdl_library_p.h"

// The header's list is expanded inside the loader's callback, so a function added there is looked
// up here too.
const SdlLibrary& Sdl() {
  static const SdlLibrary loaded = LoadLibraryTable<SdlLibrary>(
      "libSDL2-2.0.so.0", [](SharedLibrary& library, SdlLibrary& table) {
        MARROWTIDE_SDL_FUNCTIONS(MARROWTIDE_FIND_LIBRARY_FUNCTION)
      });
  return loaded;
}
