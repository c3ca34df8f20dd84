// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <pulse/pulseaudio.h>

#include <string>

#include "platform/media/outputs/shared_library_p.h"

// Every libpulse function the PulseAudio output calls.
#define MARROWTIDE_PULSE_FUNCTIONS(F) \
  F(pa_context_connect)               \
  F(pa_context_disconnect)            \
  F(pa_context_errno)                 \
  F(pa_context_get_server_info)       \
  F(pa_context_get_sink_info_by_name) \
  F(pa_context_get_state)             \
  F(pa_context_new_with_proplist)     \
  F(pa_context_proplist_update)       \
  F(pa_context_rttime_new)            \
  F(pa_context_set_state_callback)    \
  F(pa_context_unref)                 \
  F(pa_operation_unref)               \
  F(pa_proplist_free)                 \
  F(pa_proplist_new)                  \
  F(pa_proplist_sets)                 \
  F(pa_rtclock_now)                   \
  F(pa_stream_begin_write)            \
  F(pa_stream_cancel_write)           \
  F(pa_stream_connect_playback)       \
  F(pa_stream_cork)                   \
  F(pa_stream_disconnect)             \
  F(pa_stream_flush)                  \
  F(pa_stream_get_state)              \
  F(pa_stream_new_with_proplist)      \
  F(pa_stream_proplist_update)        \
  F(pa_stream_set_state_callback)     \
  F(pa_stream_set_write_callback)     \
  F(pa_stream_unref)                  \
  F(pa_stream_write)                  \
  F(pa_strerror)                      \
  F(pa_threaded_mainloop_free)        \
  F(pa_threaded_mainloop_get_api)     \
  F(pa_threaded_mainloop_lock)        \
  F(pa_threaded_mainloop_new)         \
  F(pa_threaded_mainloop_signal)      \
  F(pa_threaded_mainloop_start)       \
  F(pa_threaded_mainloop_stop)        \
  F(pa_threaded_mainloop_unlock)      \
  F(pa_threaded_mainloop_wait)

// libpulse (libpulse.so.0), loaded the first time the PulseAudio output is tried.
struct PulseLibrary {
  // Empty when every function below was found; otherwise why not, and none may be called.
  std::string failure;
  MARROWTIDE_PULSE_FUNCTIONS(MARROWTIDE_LIBRARY_FUNCTION)
};

// The table, loaded on the first call. Any thread (the PulseAudio attempt runs on a worker,
// the output's callbacks on its main loop's thread); the functions are then read-only.
const PulseLibrary& Pulse();
