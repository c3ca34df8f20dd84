// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A peer for click-to-sound: what an SDL2 game a player might run instead does, in a small X
// window (Xlib). It opens SDL's default audio device with a buffer of 1024 samples (mono float
// at 48 kHz), on the driver SDL picks itself, keeps it playing, and starts a burst at a click
// (as the button is released). It says the driver and the buffer SDL gave on standard error, as
// "audio driver: NAME, buffer N frames".

#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "burst_window.h"

namespace {

struct Peer {
  std::atomic<bool> burst_asked{false};
  bench::Burst burst;  // SDL's audio thread only
};

// On SDL's audio thread: one buffer of burst or silence.
void Fill(void* data, Uint8* stream, int bytes) {
  auto* peer = static_cast<Peer*>(data);
  if (peer->burst_asked.exchange(false)) peer->burst.Start();
  peer->burst.Fill(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void OnClick(void* data) { static_cast<Peer*>(data)->burst_asked = true; }

}  // namespace

int main(int, char** argv) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s: SDL has no audio: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  Peer peer;
  SDL_AudioSpec wanted{};
  wanted.freq = bench::kBurstRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = Fill;
  wanted.userdata = &peer;
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device == 0) {
    std::fprintf(stderr, "%s: cannot open the audio device: %s\n", argv[0], SDL_GetError());
    return 1;
  }
  std::fprintf(stderr, "audio driver: %s, buffer %d frames\n", SDL_GetCurrentAudioDriver(),
               got.samples);
  SDL_PauseAudioDevice(device, 0);
  bench::ShowBurstWindow(argv[0], "Marrowtide SDL peer", OnClick, &peer);
}
