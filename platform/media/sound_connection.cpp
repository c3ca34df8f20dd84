// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/sound_connection.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/ground/exceptions.h"
#include "platform/media/pipewire_output.h"
#include "platform/media/pulse_output.h"
#include "platform/media/sdl_output.h"

namespace {

// The servers answer or fail well within this; past it the start goes on without sound.
constexpr auto kPreparedWait = std::chrono::seconds(2);

// What trying the sound servers gave: a stream, or a failure to report, or neither server
// running (both empty), when the ALSA device is tried next.
struct ServerAttempt {
  std::unique_ptr<SoundOutput> output;
  std::string failure;
};

ServerAttempt TryServers(const StreamNames& names) {
  ServerAttempt attempt;
  ServerFailure failure;
  if ((attempt.output = PipeWireOutput::Connect(names, &failure))) return attempt;
  if (!failure.absent) {
    attempt.failure = failure.text;
    return attempt;
  }
  if ((attempt.output = PulseOutput::Connect(names, &failure))) return attempt;
  if (!failure.absent) attempt.failure = failure.text;
  return attempt;
}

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
  ServerAttempt attempt;
};

std::shared_ptr<Preparation>& Prepared() {
  static std::shared_ptr<Preparation> preparation;
  return preparation;
}

ServerAttempt TakePrepared(std::shared_ptr<Preparation> preparation) {
  std::unique_lock lock(preparation->mutex);
  if (!preparation->done_changed.wait_for(lock, kPreparedWait,
                                          [&preparation] { return preparation->done; })) {
    return {nullptr, "The sound server did not answer within two seconds"};
  }
  return std::move(preparation->attempt);
}

}  // namespace

void BeginSoundConnection(const StreamNames& names) {
  if (DriverNamed() || Prepared() != nullptr) return;
  auto preparation = std::make_shared<Preparation>();
  Prepared() = preparation;
  std::thread([preparation, names] {
    ServerAttempt attempt = TryServers(names);
    const std::lock_guard lock(preparation->mutex);
    preparation->attempt = std::move(attempt);
    preparation->done = true;
    preparation->done_changed.notify_all();
  }).detach();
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
  if (DriverNamed()) return std::make_unique<SdlOutput>(wanted, nullptr, names);
  ServerAttempt attempt =
      preparation != nullptr ? TakePrepared(std::move(preparation)) : TryServers(names);
  if (attempt.output != nullptr) {
    attempt.output->SetNames(names);
    return std::move(attempt.output);
  }
  if (!attempt.failure.empty()) throw EMCIDeviceError(attempt.failure);
  try {
    return std::make_unique<SdlOutput>(wanted, "alsa", names);
  } catch (const EMCIDeviceError& error) {
    throw EMCIDeviceError(
        std::string("No sound server found (PipeWire and PulseAudio are not running) and the "
                    "default ALSA device could not be opened: ") +
        error.what());
  }
}
