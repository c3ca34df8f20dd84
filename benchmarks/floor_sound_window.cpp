// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for click-to-sound on a PipeWire desktop: a small X window (Xlib) that, on a
// click, starts a burst in a native PipeWire playback stream of 256 frames at 48 kHz,
// the least a client can do for a sound on a click.
//
//   marrowtide_floor_sound_window warm   the stream runs from the start, playing silence
//   marrowtide_floor_sound_window cold   the stream is inactive until the click and goes
//                                        inactive again once the burst has been handed over

#include <pipewire/pipewire.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "burst_window.h"
#include "mono_float_format.h"

namespace {

struct Floor {
  pw_thread_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  bool cold = false;
  std::atomic<bool> burst_asked{false};
  bench::Burst burst;  // data thread only
};

// On the main loop: the burst has been handed over, so the cold stream sleeps again, unless
// another click has come meanwhile.
int Deactivate(spa_loop*, bool, uint32_t, const void*, size_t, void* data) {
  auto* floor = static_cast<Floor*>(data);
  if (!floor->burst_asked) pw_stream_set_active(floor->stream, false);
  return 0;
}

// On PipeWire's data thread: one period of burst or silence.
void Process(void* data) {
  auto* floor = static_cast<Floor*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(floor->stream);
  if (buffer == nullptr) return;
  spa_data& out = buffer->buffer->datas[0];
  auto* samples = static_cast<float*>(out.data);
  if (samples == nullptr) {
    pw_stream_queue_buffer(floor->stream, buffer);
    return;
  }
  std::uint32_t frames = out.maxsize / sizeof(float);
  if (buffer->requested > 0 && buffer->requested < frames) {
    frames = static_cast<std::uint32_t>(buffer->requested);
  }
  if (floor->burst_asked.exchange(false)) floor->burst.Start();
  const bool was_playing = floor->burst.Playing();
  floor->burst.Fill(samples, static_cast<int>(frames));
  const bool burst_ends = was_playing && !floor->burst.Playing();
  out.chunk->offset = 0;
  out.chunk->stride = sizeof(float);
  out.chunk->size = frames * sizeof(float);
  pw_stream_queue_buffer(floor->stream, buffer);
  if (burst_ends && floor->cold) {
    pw_loop_invoke(pw_thread_loop_get_loop(floor->loop), Deactivate, 0, nullptr, 0, false, floor);
  }
}

const pw_stream_events kEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.process = Process;
  return events;
}();

// On the X thread: a click asks for a burst, waking the cold stream first.
void OnClick(void* data) {
  auto* floor = static_cast<Floor*>(data);
  floor->burst_asked = true;
  if (floor->cold) {
    pw_thread_loop_lock(floor->loop);
    pw_stream_set_active(floor->stream, true);
    pw_thread_loop_unlock(floor->loop);
  }
}

bool StartStream(Floor& floor) {
  floor.loop = pw_thread_loop_new("floor-sound", nullptr);
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Game",
      PW_KEY_APP_NAME, "Marrowtide floor", PW_KEY_NODE_LATENCY, "256/48000", nullptr);
  floor.stream = pw_stream_new_simple(pw_thread_loop_get_loop(floor.loop), "floor-sound",
                                      properties, &kEvents, &floor);
  if (floor.stream == nullptr) return false;
  std::uint8_t pod[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
  const spa_pod* params[] = {bench::MonoFloatFormat(&builder)};
  auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT |
                                            PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (floor.cold) flags = static_cast<pw_stream_flags>(flags | PW_STREAM_FLAG_INACTIVE);
  if (pw_stream_connect(floor.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
    return false;
  }
  return pw_thread_loop_start(floor.loop) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "warm") != 0 && std::strcmp(argv[1], "cold") != 0)) {
    std::fprintf(stderr, "usage: %s warm|cold\n", argv[0]);
    return 2;
  }
  pw_init(&argc, &argv);
  Floor floor;
  floor.cold = std::strcmp(argv[1], "cold") == 0;
  if (!StartStream(floor)) {
    std::fprintf(stderr, "%s: cannot create the PipeWire stream\n", argv[0]);
    return 1;
  }
  bench::ShowBurstWindow(argv[0], "Marrowtide sound floor", OnClick, &floor);
}
