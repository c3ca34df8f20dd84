// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for click-to-sound on SDL's ALSA driver: a small X window (Xlib) that, on a click
// (as the button is released), plays a WAV file through an SDL2 audio device opened as the game
// opens its own (the file's rate and channels, 16-bit, FRAMES a buffer, the same changes allowed),
// the least an SDL2 program can do for a sound on a click. The device runs from the start, playing
// silence.
//
//   marrowtide_floor_sdl_window FRAMES FILE.wav
//
// The window is 200x120 at the screen's top-left corner. The granted format goes to standard
// error.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor_x_window.h"

namespace {

struct Floor {
  Uint8* shot = nullptr;
  Uint32 shot_bytes = 0;
  Uint8 silence = 0;
  std::atomic<bool> shot_asked{false};
  Uint32 played = 0;  // bytes of the shot played; audio thread only
};

// On SDL's audio thread: the next buffer of the shot, or silence.
void SDLCALL Fill(void* userdata, Uint8* stream, int len) {
  auto* floor = static_cast<Floor*>(userdata);
  if (floor->shot_asked.exchange(false)) floor->played = 0;
  const Uint32 wanted = static_cast<Uint32>(len);
  const Uint32 left = floor->shot_bytes - floor->played;
  const Uint32 copied = std::min(wanted, left);
  std::memcpy(stream, floor->shot + floor->played, copied);
  std::memset(stream + copied, floor->silence, wanted - copied);
  floor->played += copied;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: %s FRAMES FILE.wav\n", argv[0]);
    return 2;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  Floor floor;
  SDL_AudioSpec file{};
  if (SDL_LoadWAV(argv[2], &file, &floor.shot, &floor.shot_bytes) == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  // The shot is copied as it is, so it must be in the format asked for.
  if (file.format != AUDIO_S16SYS) {
    std::fprintf(stderr, "%s: the file is not 16-bit PCM\n", argv[0]);
    return 1;
  }
  SDL_AudioSpec asked{};
  asked.freq = file.freq;
  asked.format = AUDIO_S16SYS;
  asked.channels = file.channels;
  asked.samples = static_cast<Uint16>(std::atoi(argv[1]));
  asked.callback = Fill;
  asked.userdata = &floor;
  SDL_AudioSpec granted{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &asked, &granted,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                              SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0 || granted.freq != file.freq || granted.channels != file.channels) {
    std::fprintf(stderr, "%s: no device in the file's format: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  floor.silence = granted.silence;
  std::fprintf(stderr, "%s: %s, %d Hz, %d channels, %d frames a buffer\n", argv[0],
               SDL_GetCurrentAudioDriver(), granted.freq, granted.channels, granted.samples);
  SDL_PauseAudioDevice(device, 0);

  Display* display = bench::OpenFloorWindow(argv[0], "Marrowtide SDL floor");
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ButtonRelease) floor.shot_asked = true;
  }
}
