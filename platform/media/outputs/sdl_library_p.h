// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <SDL.h>

#include <string>

#include "platform/media/outputs/shared_library_p.h"

// Every SDL function the media layer calls: the SDL output and the decoding of
// the compressed shot files.
#define MARROWTIDE_SDL_FUNCTIONS(F) \
  F(SDL_ClearError)                 \
  F(SDL_CloseAudioDevice)           \
  F(SDL_FreeWAV)                    \
  F(SDL_GetAudioDeviceStatus)       \
  F(SDL_GetError)                   \
  F(SDL_InitSubSystem)              \
  F(SDL_LoadWAV_RW)                 \
  F(SDL_OpenAudioDevice)            \
  F(SDL_PauseAudioDevice)           \
  F(SDL_QuitSubSystem)              \
  F(SDL_RWFromConstMem)             \
  F(SDL_SetHint)

// SDL2 (libSDL2-2.0.so.0), loaded the first time it is needed.
struct SdlLibrary {
  // Empty when every function below was found; otherwise why not, and none may be called.
  std::string failure;
  MARROWTIDE_SDL_FUNCTIONS(MARROWTIDE_LIBRARY_FUNCTION)
};

// The table, loaded on the first call. Any thread (the UI thread in the game); the functions
// are then read-only.
const SdlLibrary& Sdl();
