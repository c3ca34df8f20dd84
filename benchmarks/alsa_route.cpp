// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "alsa_route.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/heard_sound.h"

namespace bench {

namespace {

// Looks one level below /usr/lib, so the plugin is found in a per-architecture folder such as
// /usr/lib/x86_64-linux-gnu without naming the architecture.
bool PulsePluginInstalled() {
  for (const auto& library : std::filesystem::directory_iterator("/usr/lib")) {
    if (std::filesystem::exists(library.path() / "alsa-lib/libasound_module_pcm_pulse.so")) {
      return true;
    }
  }
  return false;
}

}  // namespace

AlsaRoute::AlsaRoute(const harness::SoundServer& sound, const std::string& folder)
    : config_(folder + "/asound.conf"), nothing_(folder + "/nothing") {
  if (!PulsePluginInstalled()) {
    throw std::runtime_error(
        "alsa-lib's PulseAudio plugin, the ALSA device of the alsa rows, is not installed "
        "(libasound2-plugins)");
  }
  std::filesystem::create_directories(nothing_);
  // Owner-only access (0700) is what the XDG rules ask of a runtime folder, and this one stands in
  // for XDG_RUNTIME_DIR.
  std::filesystem::permissions(nothing_, std::filesystem::perms::owner_all);
  // The socket is named in full because the client's own XDG_RUNTIME_DIR will point at the empty
  // folder.
  const std::string server =
      "unix:" + sound.ClientEnvironment().at("XDG_RUNTIME_DIR") + "/pulse/native";
  // ALSA_CONFIG_PATH replaces alsa-lib's main configuration, so the defaults must be defined here.
  // The temporary stream closes the file at the end of the statement.
  std::ofstream(config_) << "pcm.!default { type pulse server \"" << server << "\" device \""
                         << harness::SoundServer::kSinkName << "\" }\n"
                         << "ctl.!default { type pulse server \"" << server << "\" }\n";
  unset_ = sound.ClientUnsetEnvironment();
  unset_.push_back("DBUS_SESSION_BUS_ADDRESS");
}

void AlsaRoute::ApplyTo(harness::ChildOptions& options) const {
  // Dropped from the variables to set, since unset_ also lists it among those to remove.
  options.environment.erase("DBUS_SESSION_BUS_ADDRESS");
  options.unset_environment.insert(options.unset_environment.end(), unset_.begin(), unset_.end());
  options.environment["XDG_RUNTIME_DIR"] = nothing_;
  options.environment["XDG_CONFIG_HOME"] = nothing_;
  options.environment["ALSA_CONFIG_PATH"] = config_;
}

// Streams without an application name are left out; of several sharing a name, the last one listed
// stays.
std::map<std::string, std::string> PulseBuffers(const harness::SoundServer& sound) {
  std::map<std::string, std::string> buffers;
  for (const harness::PlaybackStream& stream : sound.PlaybackStreams()) {
    std::string buffer;
    for (const char* attribute : {"prebuf", "minreq", "tlength"}) {
      const auto value = stream.properties.find(std::string("pulse.attr.") + attribute);
      // An attribute the stream does not report still keeps its place, as in "prebuf ?, minreq
      // 256, tlength 1024".
      buffer += std::string(buffer.empty() ? "" : ", ") + attribute + " " +
                (value != stream.properties.end() ? value->second : "?");
    }
    const auto name = stream.properties.find("application.name");
    if (name != stream.properties.end()) buffers[name->second] = buffer + " bytes";
  }
  return buffers;
}

std::string AlsaFloorFrames() {
  const char* frames = std::getenv("MARROWTIDE_BENCH_ALSA_FRAMES");
  // An empty variable counts as unset; other text is passed on unchecked.
  return frames != nullptr && *frames != '\0' ? frames : "256";
}

double ShotMatch(const std::vector<float>& heard, const std::vector<float>& expected) {
  // The worst block decides, so one short gap is not averaged away.
  return AlignSound(heard, expected).worst_block_correlation;
}

}  // namespace bench
