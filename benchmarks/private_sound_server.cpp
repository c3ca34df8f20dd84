/*
 * Builds a chain of child processes in which each one needs the sockets of those before it, so the
 * constructor starts them in a fixed order and polls between steps. One environment map points
 * every daemon, the pactl calls and the clients at the same runtime directory. SinkState doubles
 * as the last readiness check, and the destructor stops the chain from its far end.
 */
#include "private_sound_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Polls `ready` every 20 ms until it holds; throws with `what` after `timeout`.
template <typename Ready>
void WaitFor(Ready ready, std::chrono::milliseconds timeout, const std::string& what) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the deadline, so one that already holds returns without a
  // sleep. A slow condition can overrun the timeout by the length of its last call.
  while (!ready()) {
    if (Clock::now() > deadline) throw std::runtime_error(what);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::string& log_dir) : log_dir_(log_dir) {
  chmod(runtime_.Path().c_str(), 0700);
  const std::string bus = runtime_.Path() + "/bus";
  environment_ = {{"XDG_RUNTIME_DIR", runtime_.Path()},
                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus},
                  {"PIPEWIRE_RUNTIME_DIR", runtime_.Path()},
                  {"PULSE_RUNTIME_PATH", runtime_.Path() + "/pulse"}};
  // Copies environment_ into each child's options, so the map has to be filled before the first
  // call.
  const auto options = [&](const std::string& log) {
    harness::ChildOptions child;
    child.environment = environment_;
    child.output_file = log_dir_ + "/" + log;
    return child;
  };
  bus_ = std::make_unique<harness::ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + bus},
      options("dbus.log"));
  // The daemons started below are given this socket's address, so it has to exist before they look
  // for it.
  WaitFor([&] { return Exists(bus); }, std::chrono::seconds(10), "the session bus did not start");
  pipewire_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{"pipewire"},
                                                      options("pipewire.log"));
  // WirePlumber and pipewire-pulse are both clients of this socket.
  WaitFor([&] { return Exists(runtime_.Path() + "/pipewire-0"); }, std::chrono::seconds(10),
          "pipewire did not start; see " + log_dir_ + "/pipewire.log");
  wireplumber_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{"wireplumber"},
                                                         options("wireplumber.log"));
  pulse_ = std::make_unique<harness::ChildProcess>(std::vector<std::string>{"pipewire-pulse"},
                                                   options("pipewire-pulse.log"));
  // One check covers the last two daemons: pactl gets an answer only through pipewire-pulse, and
  // the sink appears only once WirePlumber has made it.
  WaitFor([&] { return !SinkState().empty(); }, std::chrono::seconds(15),
          "the null sink auto_null did not appear; see " + log_dir_ + "/wireplumber.log");
}

PrivateSoundServer::~PrivateSoundServer() {
  // Reverse of the start order, so that clients go before the servers they are connected to.
  for (auto* child : {&pulse_, &wireplumber_, &pipewire_, &bus_}) {
    if (*child) (*child)->Stop(std::chrono::seconds(3));
  }
}

std::vector<pid_t> PrivateSoundServer::ServerPids() const {
  return {pipewire_->Pid(), wireplumber_->Pid(), pulse_->Pid()};
}

std::string PrivateSoundServer::SinkState() const {
  harness::ChildOptions options;
  options.environment = environment_;
  options.output_file = log_dir_ + "/pactl.log";
  const harness::RunResult result =
      harness::Run({"pactl", "list", "sinks", "short"}, options, std::chrono::seconds(5));
  if (result.exit_code != 0) return {};
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    // The sample specification takes up three words: "51 auto_null PipeWire s16le 2ch 48000Hz
    // IDLE" puts IDLE in state.
    std::istringstream fields(line);
    std::string id, name, driver, format, channels, rate, state;
    fields >> id >> name >> driver >> format >> channels >> rate >> state;
    if (name == "auto_null") return state;
  }
  return {};
}

}  // namespace bench
