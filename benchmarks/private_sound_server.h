// A desktop sound stack of the benchmark's own: a session bus, PipeWire, WirePlumber and
// pipewire-pulse in a private runtime directory, with WirePlumber's null sink "auto_null".
// Programs started with Environment() use it and nothing else.

#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/child_process.h"

namespace bench {

class PrivateSoundServer {
 public:
  // Starts the four daemons, logging into `log_dir`, and waits for the sink. Throws
  // std::runtime_error with the reason when one of them does not come up.
  explicit PrivateSoundServer(const std::string& log_dir);
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS for the clients.
  const std::map<std::string, std::string>& Environment() const { return environment_; }

  // The sound server's processes: pipewire, wireplumber, pipewire-pulse.
  std::vector<pid_t> ServerPids() const;

  // The sink's state as pactl reports it: "SUSPENDED", "IDLE", "RUNNING" (empty if unknown).
  std::string SinkState() const;

 private:
  harness::TempDirectory runtime_;
  std::map<std::string, std::string> environment_;
  std::string log_dir_;
  std::unique_ptr<harness::ChildProcess> bus_, pipewire_, wireplumber_, pulse_;
};

}  // namespace bench
