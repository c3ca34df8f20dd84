// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <SDL.h>

#include <string>

// SDL's text for the error it just reported, never empty.
inline std::string SdlErrorText() {
  const char* text = SDL_GetError();
  return (text != nullptr && *text != '\0') ? text : "Unknown error code";
}
