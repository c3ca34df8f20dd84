// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "probes.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

namespace probes {

namespace {

// What the game asked for on the device opened last. One device is watched at a time,
// which is all the benchmarks open.
SDL_AudioCallback game_callback = nullptr;
void* game_userdata = nullptr;
std::atomic<int> silence_byte{0};

std::atomic<bool> armed{false};
std::atomic<std::int64_t> first_sound_ns{0};

constexpr int kRing = 512;
std::atomic<std::int64_t> callback_ns[kRing];
std::atomic<long> callbacks{0};

std::atomic<long> jpeg_decodes{0};

template <typename Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "probes: %s not found in the libraries\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

// Runs on SDL's audio thread in place of the game's callback.
void SDLCALL WatchingCallback(void* userdata, Uint8* stream, int len) {
  game_callback(userdata, stream, len);
  const std::int64_t now = NowNs();
  if (armed.load(std::memory_order_acquire)) {
    const Uint8 silence = static_cast<Uint8>(silence_byte.load(std::memory_order_relaxed));
    for (int i = 0; i < len; ++i) {
      if (stream[i] != silence) {
        if (armed.exchange(false)) first_sound_ns.store(now, std::memory_order_release);
        break;
      }
    }
  }
  const long n = callbacks.fetch_add(1, std::memory_order_relaxed);
  callback_ns[n % kRing].store(now, std::memory_order_release);
}

}  // namespace

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ArmSoundProbe() {
  first_sound_ns.store(0, std::memory_order_relaxed);
  armed.store(true, std::memory_order_release);
}

std::int64_t FirstSoundNs() { return first_sound_ns.load(std::memory_order_acquire); }

std::vector<std::int64_t> RecentCallbackNs() {
  const long n = callbacks.load(std::memory_order_acquire);
  std::vector<std::int64_t> times;
  for (long i = n > kRing ? n - kRing + 1 : 0; i < n; ++i) {
    times.push_back(callback_ns[i % kRing].load(std::memory_order_acquire));
  }
  return times;
}

std::int64_t LastCallbackNs() {
  const long n = callbacks.load(std::memory_order_acquire);
  return n == 0 ? 0 : callback_ns[(n - 1) % kRing].load(std::memory_order_acquire);
}

long JpegDecodes() { return jpeg_decodes.load(); }

}  // namespace probes

extern "C" {

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
  using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
  static const Open next = probes::Next<Open>("SDL_OpenAudioDevice");
  if (desired == nullptr || desired->callback == nullptr) {
    return next(device, iscapture, desired, obtained, allowed_changes);
  }
  SDL_AudioSpec watched = *desired;
  probes::game_callback = desired->callback;
  probes::game_userdata = desired->userdata;
  watched.callback = &probes::WatchingCallback;
  SDL_AudioSpec granted{};
  const SDL_AudioDeviceID id = next(device, iscapture, &watched, &granted, allowed_changes);
  if (id != 0) {
    probes::silence_byte.store(granted.silence);
    probes::callbacks.store(0);
    // The game sees what the library granted, with its own callback.
    granted.callback = desired->callback;
    granted.userdata = desired->userdata;
    if (obtained != nullptr) *obtained = granted;
  }
  return id;
}

boolean jpeg_start_decompress(j_decompress_ptr cinfo) {
  using Start = boolean (*)(j_decompress_ptr);
  static const Start next = probes::Next<Start>("jpeg_start_decompress");
  probes::jpeg_decodes.fetch_add(1);
  return next(cinfo);
}

}  // extern "C"
