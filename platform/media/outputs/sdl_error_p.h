// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/media/outputs/sdl_library_p.h"

// SDL's text for the error it just reported, never empty.
inline std::string SdlErrorText() {
  const char* text = Sdl().SDL_GetError();
  return (text != nullptr && *text != '\0') ? text : "Unknown error code";
}
