// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include "platform/media/outputs/sound_connection_internal.h"
#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/outputs/sound_output_p.h"

// Where sound goes: to the driver SDL_AUDIODRIVER names when it is set; otherwise to the
// PipeWire server, else a PulseAudio server, else the default ALSA device.

// A stream for a sound in `wanted` format (which only a device may follow; servers take their
// own): the one BeginSoundConnection prepared, if it is still there, else a new connection.
// Called on the thread that began the connection. Throws EMCIDeviceError saying what was tried
// when none can be had, or when a server does not answer within two seconds.
std::unique_ptr<SoundOutput> ConnectSoundOutput(const SoundFormat& wanted,
                                                const StreamNames& names);
