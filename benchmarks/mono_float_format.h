// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The audio format both of the benchmarks' own PipeWire streams ask for: 32-bit float, one
// channel, 48 kHz, so each buffer is a plain array of samples.

#pragma once

#include <spa/param/audio/format-utils.h>

namespace bench {

constexpr int kStreamRate = 48000;

// The EnumFormat parameter for pw_stream_connect, built into `builder`'s memory.
inline const spa_pod* MonoFloatFormat(spa_pod_builder* builder) {
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = kStreamRate;
  info.channels = 1;
  info.position[0] = SPA_AUDIO_CHANNEL_MONO;
  return spa_format_audio_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}

}  // namespace bench
