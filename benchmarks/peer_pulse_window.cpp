// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A PulseAudio client for click-to-sound, in a small X window (Xlib): a playback stream (mono
// float at 48 kHz) kept playing from the start, filled from its write callback, with a burst
// started at a click.
//
//   marrowtide_peer_pulse_window default  buffer attributes left to the server (attr NULL, no
//                                         flags): what a plain PulseAudio program does
//   marrowtide_peer_pulse_window least    the least latency a client sensibly asks for: a target
//                                         of 128 frames, requests of 64, ADJUST_LATENCY
//
// It says the attributes the server granted on standard error, as
// "granted: tlength N minreq N prebuf N maxlength N (bytes)".

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "burst_window.h"

namespace {

struct Peer {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::atomic<bool> burst_asked{false};
  bench::Burst burst;  // the loop's thread only
};

// On the loop's thread: what the server asks for, burst or silence.
void OnWrite(pa_stream* stream, size_t bytes, void* data) {
  auto* peer = static_cast<Peer*>(data);
  if (peer->burst_asked.exchange(false)) peer->burst.Start();
  void* buffer = nullptr;
  if (pa_stream_begin_write(stream, &buffer, &bytes) < 0 || buffer == nullptr) return;
  peer->burst.Fill(static_cast<float*>(buffer), static_cast<int>(bytes / sizeof(float)));
  pa_stream_write(stream, buffer, bytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void Signal(void* data) { pa_threaded_mainloop_signal(static_cast<Peer*>(data)->loop, 0); }

void OnClick(void* data) { static_cast<Peer*>(data)->burst_asked = true; }

// Connects to the server the environment names and starts the stream; false when that fails.
bool StartStream(Peer& peer, bool least) {
  peer.loop = pa_threaded_mainloop_new();
  peer.context = pa_context_new(pa_threaded_mainloop_get_api(peer.loop), "Marrowtide peer");
  pa_context_set_state_callback(
      peer.context, [](pa_context*, void* data) { Signal(data); }, &peer);
  pa_threaded_mainloop_lock(peer.loop);
  bool ready = pa_context_connect(peer.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
               pa_threaded_mainloop_start(peer.loop) >= 0;
  while (ready && pa_context_get_state(peer.context) != PA_CONTEXT_READY &&
         PA_CONTEXT_IS_GOOD(pa_context_get_state(peer.context))) {
    pa_threaded_mainloop_wait(peer.loop);
  }
  ready = ready && pa_context_get_state(peer.context) == PA_CONTEXT_READY;
  if (ready) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, bench::kBurstRate, 1};
    peer.stream = pa_stream_new(peer.context, "Marrowtide peer", &format, nullptr);
    pa_stream_set_state_callback(
        peer.stream, [](pa_stream*, void* data) { Signal(data); }, &peer);
    pa_stream_set_write_callback(peer.stream, OnWrite, &peer);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = 128 * sizeof(float);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = 64 * sizeof(float);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    ready = pa_stream_connect_playback(peer.stream, nullptr, least ? &attr : nullptr,
                                       least ? PA_STREAM_ADJUST_LATENCY : PA_STREAM_NOFLAGS,
                                       nullptr, nullptr) >= 0;
    while (ready && pa_stream_get_state(peer.stream) == PA_STREAM_CREATING) {
      pa_threaded_mainloop_wait(peer.loop);
    }
    ready = ready && pa_stream_get_state(peer.stream) == PA_STREAM_READY;
  }
  if (ready) {
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(peer.stream);
    std::fprintf(stderr, "granted: tlength %u minreq %u prebuf %u maxlength %u (bytes)\n",
                 granted->tlength, granted->minreq, granted->prebuf, granted->maxlength);
  }
  pa_threaded_mainloop_unlock(peer.loop);
  return ready;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "default") != 0 && std::strcmp(argv[1], "least") != 0)) {
    std::fprintf(stderr, "usage: %s default|least\n", argv[0]);
    return 2;
  }
  Peer peer;
  if (!StartStream(peer, std::strcmp(argv[1], "least") == 0)) {
    std::fprintf(stderr, "%s: cannot start a PulseAudio stream\n", argv[0]);
    return 1;
  }
  bench::ShowBurstWindow(argv[0], "Marrowtide PulseAudio peer", OnClick, &peer);
}
