// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <SDL.h>

#include <string>

#include "platform/media/sound_format.h"
#include "platform/media/sound_output.h"

// A stream to an audio device through SDL: the driver SDL_AUDIODRIVER names, else the one
// given. The device is opened near the format asked for (its rate kept within what a short
// period allows) and takes what the driver grants. It runs from the start, sending silence
// while the source has none: SDL keeps a paused device busy all the same.
class SdlOutput : public SoundOutput {
 public:
  // Opens the device; throws EMCIDeviceError with SDL's text. `driver` is used only where
  // SDL_AUDIODRIVER is unset; null for SDL's own choice.
  SdlOutput(const SoundFormat& wanted, const char* driver, const StreamNames& names);
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;
  ~SdlOutput() override;

  SoundFormat Format() const override;
  int PeriodFrames() const override;
  void SetNames(const StreamNames& names) override;
  void SetSource(SoundSource* source) override;
  // Cannot bring a stopped device back: SDL has no way to tell when it could.
  std::string Start(std::size_t silent_frames) override;

 private:
  static void SDLCALL Fill(void* userdata, Uint8* stream, int len);

  SoundSource* source_ = nullptr;
  SDL_AudioSpec spec_{};
  SDL_AudioDeviceID device_ = 0;
};
