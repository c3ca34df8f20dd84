// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's third way to sound, SDL's ALSA driver where no sound server can be found, made on
// the bench's own stack: this machine has no sound card, and alsa-lib's null and file devices
// keep no time, so ALSA's default device is alsa-lib's PulseAudio plugin pointed at the bench's
// pipewire-pulse. A client on this route finds neither PipeWire nor PulseAudio by itself (its
// runtime and configuration folders are an empty one) and reaches the sink only through ALSA.

#pragma once

#include <map>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/sound_server.h"

namespace bench {

class AlsaRoute {
 public:
  // Writes the ALSA configuration into `folder`, for `sound` (a PipeWire server with
  // pipewire-pulse). Throws std::runtime_error when alsa-lib's PulseAudio plugin is missing.
  AlsaRoute(const harness::SoundServer& sound, const std::string& folder);

  // `options`, made for a client of the server, changed to reach it through ALSA only.
  void ApplyTo(harness::ChildOptions& options) const;

 private:
  std::string config_;
  std::string nothing_;
  std::vector<std::string> unset_;
};

// The buffer pipewire-pulse keeps for each playback stream, by its application name, as
// "prebuf P, minreq M, tlength T bytes": the PulseAudio plugin asks for one from the ALSA
// buffer and period its program set. Throws when the server does not answer.
std::map<std::string, std::string> PulseBuffers(const harness::SoundServer& sound);

// The SDL2 floor's buffer in frames, as text: the game's own (256), or
// MARROWTIDE_BENCH_ALSA_FRAMES where set, to try another beside a game built with it.
std::string AlsaFloorFrames();

// How closely `heard` (the sink from the first loud sample on, 48 kHz mono) holds `expected`
// (the shot resampled to 48 kHz): the lowest correlation of any 20 ms block where the shot is
// clearly audible. The route resamples the shot, so no sample-exact match is possible; a gap,
// a lost or a repeated period moves what follows it and breaks the blocks after it.
double ShotMatch(const std::vector<float>& heard, const std::vector<float>& expected);
// The least match of a shot heard whole: whole shots match at 0.95 and more on this route (each
// run reports its lowest as alsa_lowest_whole_shot_match), and a gap or a lost period breaks
// the blocks after it far below (heard_sound_test).
constexpr double kWholeShotMatch = 0.9;

}  // namespace bench
