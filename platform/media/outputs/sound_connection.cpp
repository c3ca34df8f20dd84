// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/sound_connection_p.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "platform/ground/exceptions.h"
#include "platform/media/outputs/pipewire_output_p.h"
#include "platform/media/outputs/pulse_output_p.h"
#include "platform/media/outputs/sdl_output_p.h"

namespace {

// The servers answer or fail well within this; past it the start goes on without sound.
constexpr auto kPreparedWait = std::chrono::seconds(2);

// The ALSA device through SDL, for a machine without a sound server.
OpenedOutput OpenAlsa(const SoundFormat& wanted, const StreamNames& names) {
  return SdlOutput::Open(wanted, "alsa", names);
}

// The ways to an output, in the order they are tried. The first that is there gives the
// output; a failure of one that is there is reported, not passed over. The sound servers come
// first: they take their own format, and may be asked ahead on a worker.
struct OutputWay {
  OpenedOutput (*open)(const SoundFormat& wanted, const StreamNames& names);
  bool server;
};
constexpr OutputWay kOutputWays[] = {
    {[](const SoundFormat&, const StreamNames& names) { return PipeWireOutput::Connect(names); },
     true},
    {[](const SoundFormat&, const StreamNames& names) { return PulseOutput::Connect(names); },
     true},
    {&OpenAlsa, false},
};

// What trying some ways gave: an output, a failure to report, or none of them there, with
// each one's reason in the order tried.
OpenedOutput TryWays(bool servers, const SoundFormat& wanted, const StreamNames& names) {
  std::string reasons;
  for (const OutputWay& way : kOutputWays) {
    if (way.server != servers) continue;
    OpenedOutput opened = way.open(wanted, names);
    const auto* failure = std::get_if<OutputFailure>(&opened);
    if (failure == nullptr || !failure->absent) return opened;
    reasons += (reasons.empty() ? "" : "; ") + failure->text;
  }
  return OutputFailure{true, reasons};
}

OpenedOutput TryServers(const StreamNames& names) { return TryWays(true, {}, names); }

bool DriverNamed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && *driver != '\0';
}

// An attempt running on a worker thread, shared with it so that a worker that never ends
// does not hold the one waiting for it.
struct Preparation {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  OpenedOutput attempt;
};

std::shared_ptr<Preparation>& Prepared() {
  static std::shared_ptr<Preparation> preparation;
  return preparation;
}

OpenedOutput TakePrepared(std::shared_ptr<Preparation> preparation) {
  std::unique_lock lock(preparation->mutex);
  if (!preparation->done_changed.wait_for(lock, kPreparedWait,
                                          [&preparation] { return preparation->done; })) {
    return OutputFailure{false, "The sound server did not answer within two seconds"};
  }
  return std::move(preparation->attempt);
}

}  // namespace

void BeginSoundConnection(const StreamNames& names) {
  if (DriverNamed() || Prepared() != nullptr) return;
  auto preparation = std::make_shared<Preparation>();
  try {
    std::thread([preparation, names] {
      OpenedOutput attempt = TryServers(names);
      const std::lock_guard lock(preparation->mutex);
      preparation->attempt = std::move(attempt);
      preparation->done = true;
      preparation->done_changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had (the process limit is reached): the first sound connects on this
    // thread instead.
    return;
  }
  Prepared() = preparation;
}

void EndSoundConnection() {
  if (std::shared_ptr<Preparation> preparation = std::exchange(Prepared(), nullptr)) {
    // Waits for a worker that is done or nearly so; one that hangs on a server is left behind.
    TakePrepared(std::move(preparation));
  }
}

std::unique_ptr<SoundOutput> ConnectSoundOutput(const SoundFormat& wanted,
                                                const StreamNames& names) {
  std::shared_ptr<Preparation> preparation = std::exchange(Prepared(), nullptr);
  OpenedOutput opened;
  if (DriverNamed()) {
    opened = SdlOutput::Open(wanted, nullptr, names);
  } else {
    opened = preparation != nullptr ? TakePrepared(std::move(preparation)) : TryServers(names);
    if (const auto* failure = std::get_if<OutputFailure>(&opened); failure && failure->absent) {
      const std::string servers = failure->text;
      opened = TryWays(false, wanted, names);
      if (auto* device = std::get_if<OutputFailure>(&opened)) {
        device->text = "No sound server found: " + servers +
                       ". The default ALSA device could not be opened either: " + device->text;
      }
    }
  }
  if (auto* failure = std::get_if<OutputFailure>(&opened)) throw EMCIDeviceError(failure->text);
  std::unique_ptr<SoundOutput> output = std::move(std::get<std::unique_ptr<SoundOutput>>(opened));
  output->SetNames(names);
  return output;
}
