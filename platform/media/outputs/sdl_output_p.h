// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <SDL.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/media/outputs/output_result_p.h"
#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/outputs/sound_output_p.h"

// A stream to an audio device through SDL: the driver SDL_AUDIODRIVER names, else the one
// given. The device is opened near the format asked for (its rate kept within what a short
// period allows) and takes what the driver grants. It runs from the start, sending silence
// while the source has none: SDL keeps a paused device busy all the same. Once the device
// stopped (its server went away, it was unplugged, or its driver failed), Start opens it anew
// in the same format, waiting for it as Open does.
//
// Threads: the owner's thread calls the members; SDL's audio thread runs the fill callback,
// which reads the source through an atomic and takes no lock the owner takes.
class SdlOutput : public SoundOutput {
 public:
  // Opens the device, or says why not in SDL's text; fails when SDL2 cannot be loaded.
  // `driver` is used only where SDL_AUDIODRIVER is unset; null for SDL's own choice. The
  // owner's thread.
  static OpenedOutput Open(const SoundFormat& wanted, const char* driver, const StreamNames& names);
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;
  ~SdlOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;
  void SetSource(SoundSource* source) override;
  // Opens a stopped device anew first; fails while it cannot be had.
  SoundResult Start(std::size_t silent_frames) override;

 private:
  SdlOutput() = default;

  // Starts SDL's audio and opens the default device near `asked`, taking the changes
  // `allowed_changes` lets SDL make; nothing, or SDL's text for why not.
  std::optional<std::string> OpenDevice(SDL_AudioSpec asked, int allowed_changes);
  // Closes the device and stops SDL's audio, if they were open.
  void CloseDevice();

  // SDL's audio thread.
  static void SDLCALL Fill(void* userdata, Uint8* stream, int len);

  std::atomic<SoundSource*> source_{nullptr};
  // The format granted; a device opened anew keeps it.
  SDL_AudioSpec spec_{};
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};
