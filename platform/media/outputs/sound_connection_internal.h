// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>

#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/outputs/sound_output_p.h"

// Where sound goes: to the driver SDL_AUDIODRIVER names when it is set; otherwise to the
// PipeWire server, else a PulseAudio server, else the default ALSA device.

// Starts connecting to the sound server on a worker thread, so that the work is done by the
// time the first sound opens; nothing when SDL_AUDIODRIVER is set, or when no thread can be had
// (the first sound then connects on its own thread). `names` name the stream until the opening
// sound renames it. Call once, on the thread that later opens sounds.
void BeginSoundConnection(const StreamNames& names);

// Drops a connection that BeginSoundConnection prepared and nobody took.
void EndSoundConnection();

// A stream for a sound in `wanted` format (which only a device may follow; servers take their
// own): the one BeginSoundConnection prepared, if it is still there, else a new connection.
// Throws EMCIDeviceError saying what was tried when none can be had, or when a server does not
// answer within two seconds.
std::unique_ptr<SoundOutput> ConnectSoundOutput(const SoundFormat& wanted,
                                                const StreamNames& names);
