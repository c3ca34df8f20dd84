// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/media/outputs/stream_names_internal.h"

// The connection to the sound server, begun as the application starts (see
// sound_connection_p.h for where it is taken).

// Starts connecting to the sound server on a worker thread, so that the work is done by the
// time the first sound opens; nothing when SDL_AUDIODRIVER is set, or when no thread can be had
// (the first sound then connects on its own thread). `names` name the stream until the opening
// sound renames it. Call once, on the thread that later opens sounds.
void BeginSoundConnection(const StreamNames& names);

// Drops a connection that BeginSoundConnection prepared and nobody took.
void EndSoundConnection();
