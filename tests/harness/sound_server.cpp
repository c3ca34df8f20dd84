// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "harness/sound_server.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Sets up a private sound server in a temporary folder, waits for its null sink, and lets tests
// query, freeze, restart and record it. The constructor builds two sets of variables, one for the
// servers and one for their clients, writes the configuration and then calls Start, which launches
// the processes through Launch and ends in WaitForSink. State is read by running command line
// tools whose JSON output is parsed here. MonitorRecording runs parec with the client variables
// and reads the samples back from its file. The process pointers are the shared state: an empty
// one means not started, or not part of this kind.
constexpr auto kStartTimeout = seconds(10);
constexpr auto kQueryTimeout = seconds(5);
constexpr auto kStopGrace = seconds(2);

// Debian's wireplumber script that suspends idle nodes, and the default it falls back to.
constexpr char kSuspendScript[] = "/usr/share/wireplumber/scripts/suspend-node.lua";
// SuspendScript searches for this text character by character and rewrites its last character, so
// it has to match the installed script exactly and end in a one-digit number.
constexpr char kSuspendDefault[] =
    "tonumber(node.properties[\"session.suspend-timeout-seconds\"]) or 5";

// Variables that would point a server or a client at another server or the user's files.
const std::vector<std::string> kForeignVariables = {
    "PULSE_SERVER",         "PULSE_SINK",          "PULSE_SOURCE",         "PULSE_COOKIE",
    "PULSE_RUNTIME_PATH",   "PULSE_STATE_PATH",    "PULSE_CONFIG_PATH",    "PIPEWIRE_REMOTE",
    "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "PIPEWIRE_CONFIG_NAME", "DISPLAY",
    "WAYLAND_DISPLAY"};

// Tests the condition before looking at the clock, so it runs at least once even with a zero
// timeout. The deadline does not interrupt a running condition: one that takes two seconds can end
// the wait about two seconds late.
template <typename Condition>
bool PollUntil(Clock::duration timeout, Condition condition) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// The chmod sets the mode whatever the umask is, but on the last folder of the path only. The XDG
// rules ask for 0700 on a runtime directory.
void MakeFolder(const std::string& path) {
  std::filesystem::create_directories(path);
  chmod(path.c_str(), 0700);
}

// Makes the missing parent folders itself, so callers can name a file deep in the configuration
// tree. A file that cannot be opened leaves the stream failed, and the check after the write turns
// that into an exception.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

// Debian's suspend script with another default timeout.
std::string SuspendScript(int timeout_seconds) {
  std::string script = ReadTextFile(kSuspendScript);
  const auto at = script.find(kSuspendDefault);
  // Without this check a script with other wording would run unchanged, and the requested timeout
  // would silently have no effect.
  if (at == std::string::npos) {
    throw std::runtime_error(std::string("cannot find the idle timeout in ") + kSuspendScript +
                             " (package wireplumber)");
  }
  std::string changed = kSuspendDefault;
  // Only the final digit is exchanged: with 12 seconds, "or 5" becomes "or 12". A node that
  // carries its own session.suspend-timeout-seconds still takes precedence over this fallback.
  changed.replace(changed.size() - 1, 1, std::to_string(timeout_seconds));
  script.replace(at, std::strlen(kSuspendDefault), changed);
  return script;
}

QJsonArray JsonArrayOf(const std::string& text, const std::string& what) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  // Text that is not valid JSON parses to a null document, which is no array either, so this one
  // check covers malformed and empty output too.
  if (!document.isArray()) throw std::runtime_error(what + " did not print a JSON array");
  return document.array();
}

std::map<std::string, std::string> PropertiesOf(const QJsonObject& object) {
  std::map<std::string, std::string> properties;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Going through QVariant turns numbers and booleans into text as well, so true becomes "true".
    // Nested objects have no text form and end up as empty strings.
    properties[it.key().toStdString()] = it.value().toVariant().toString().toStdString();
  }
  return properties;
}

}  // namespace

std::string NameOf(SoundServerKind kind) {
  return kind == SoundServerKind::kPipeWire ? "PipeWire" : "PulseAudio";
}

MonitorRecording::MonitorRecording(const std::map<std::string, std::string>& environment,
                                   const std::vector<std::string>& unset_environment,
                                   const std::string& folder)
    : file_(folder + "/monitor.raw"), log_(folder + "/parec.log") {
  // A file left by an earlier recording in this folder could already be large enough to pass the
  // size check below before parec has written anything.
  std::filesystem::remove(file_);
  ChildOptions options;
  options.environment = environment;
  options.unset_environment = unset_environment;
  options.output_file = log_;
  parec_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec",
                               "--device=" + std::string(SoundServer::kSinkName) + ".monitor",
                               "--format=float32le", "--rate=" + std::to_string(kRate),
                               "--channels=" + std::to_string(kChannels), "--raw",
                               // Slack for the recorder, so it never drops what it heard.
                               "--latency-msec=40", file_},
      options);
  // The first quantum or two after the monitor is linked can be lost, so the recording counts
  // as started once a tenth of a second has arrived.
  constexpr std::uintmax_t kStarted = sizeof(float) * kChannels * kRate / 10;
  const bool recording = PollUntil(seconds(5), [this] {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(file_, missing);
    // The error has to be checked first: file_size returns the largest possible value on failure,
    // which would pass as enough. The threshold is 4 * 2 * 48000 / 10 = 38400 bytes. A parec that
    // has ended also stops the wait, and the check that follows tells the two cases apart.
    return (!missing && size >= kStarted) || !parec_->Running();
  });
  if (!recording || !parec_->Running()) {
    throw std::runtime_error("parec recorded nothing from the monitor within 5 s; its log:\n" +
                             ReadTextFile(log_));
  }
}

MonitorRecording::~MonitorRecording() { parec_->Stop(kStopGrace); }

// Reads the file only after parec has ended, so nothing can be added to it behind the returned
// samples.
std::vector<float> MonitorRecording::Stop() {
  parec_->Stop(kStopGrace);
  return SoFar();
}

std::vector<float> MonitorRecording::SoFar() const {
  const std::string bytes = ReadTextFile(file_);
  const std::size_t frame = sizeof(float) * kChannels;
  // The file may end in the middle of a frame while parec is writing, so only whole frames count.
  // With 38405 bytes, 38405 / 8 gives 4800 frames, hence 9600 floats, and the last 5 bytes are
  // left out.
  std::vector<float> samples(bytes.size() / frame * kChannels);
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

SoundServer::SoundServer(SoundServerKind kind, SoundServerOptions options)
    : kind_(kind), options_(options) {
  const std::string& root = folder_.Path();
  const std::string runtime = root + "/runtime";
  MakeFolder(runtime);
  MakeFolder(root + "/home");
  server_env_ = {{"XDG_RUNTIME_DIR", runtime},
                 {"XDG_CONFIG_HOME", root + "/config"},
                 {"XDG_STATE_HOME", root + "/state"},
                 {"XDG_DATA_HOME", root + "/data"},
                 {"HOME", root + "/home"}};
  // Clients get the runtime and configuration folders, which lead them to this server, but keep
  // their own HOME, state and data folders.
  client_env_ = {{"XDG_RUNTIME_DIR", runtime}, {"XDG_CONFIG_HOME", root + "/config"}};
  client_unset_ = kForeignVariables;
  // DISPLAY keeps its value for the client: only the servers must not reach the user's X.
  std::erase(client_unset_, "DISPLAY");
  std::erase(client_unset_, "WAYLAND_DISPLAY");
  if (kind_ == SoundServerKind::kPipeWire) {
    // Both sides get the same address, and StartPipeWire makes dbus-daemon listen on this very
    // path.
    const std::string bus = "unix:path=" + runtime + "/bus";
    server_env_["DBUS_SESSION_BUS_ADDRESS"] = bus;
    client_env_["DBUS_SESSION_BUS_ADDRESS"] = bus;
    // The changed copy goes under the private XDG_CONFIG_HOME; the installed script is only read.
    WriteFile(root + "/config/wireplumber/scripts/suspend-node.lua",
              SuspendScript(options_.suspend_timeout_seconds));
    // With 0 no file is written, and pipewire keeps its own minimum.
    if (options_.min_quantum_frames > 0) {
      WriteFile(root + "/config/pipewire/pipewire.conf.d/min-quantum.conf",
                "context.properties = { default.clock.min-quantum = " +
                    std::to_string(options_.min_quantum_frames) + " }\n");
    }
  } else {
    MakeFolder(root + "/server");
    // The variable moves from the list to remove to the list to set, so no name is in both and the
    // result does not depend on which list is applied first. The socket path must stay the one
    // StartPulseAudio passes to the daemon.
    std::erase(client_unset_, "PULSE_SERVER");
    client_env_["PULSE_SERVER"] = "unix:" + root + "/server/native";
    // This kind has no bus of its own, so the session bus of the user is hidden from clients, as
    // Launch hides it from the daemon.
    client_unset_.push_back("DBUS_SESSION_BUS_ADDRESS");
    // The null sink's format is the daemon's default, so clients that ask for it get it.
    WriteFile(root + "/config/pulse/daemon.conf",
              "default-sample-format = float32le\n"
              "default-sample-rate = 48000\n"
              "alternate-sample-rate = 48000\n"
              "default-sample-channels = 2\n");
  }
  // A constructor that throws does not get its destructor run, so the processes already started
  // are stopped here in their proper order. The exception already holds the log text, which is why
  // it survives the removal of the folder.
  try {
    Start();
  } catch (...) {
    StopAll();
    throw;
  }
}

// Runs before the members are destroyed, so the processes have been stopped by the time folder_
// removes the directory they write to.
SoundServer::~SoundServer() { StopAll(); }

// Overwrites entries of the same name that the caller has set and keeps the others; the names to
// remove are added to those already listed.
void SoundServer::ApplyTo(ChildOptions& options) const {
  for (const auto& [name, value] : client_env_) options.environment[name] = value;
  options.unset_environment.insert(options.unset_environment.end(), client_unset_.begin(),
                                   client_unset_.end());
}

// Changes the environment of the whole process, so call it while no other thread may be reading
// the environment, and before the audio code looks for its server.
void SoundServer::ApplyToThisProcess() const {
  for (const std::string& name : client_unset_) unsetenv(name.c_str());
  for (const auto& [name, value] : client_env_) setenv(name.c_str(), value.c_str(), 1);
}

std::unique_ptr<ChildProcess> SoundServer::Launch(const std::string& log_name,
                                                  const std::vector<std::string>& argv) {
  const std::string log = folder_.Path() + "/" + log_name;
  // Restart launches the same programs under the same log names again; without this check Logs
  // would print those files twice.
  if (std::find(log_files_.begin(), log_files_.end(), log) == log_files_.end()) {
    log_files_.push_back(log);
  }
  ChildOptions options;
  options.environment = server_env_;
  options.unset_environment = kForeignVariables;
  if (kind_ == SoundServerKind::kPulseAudio) {
    options.unset_environment.push_back("DBUS_SESSION_BUS_ADDRESS");
  }
  options.working_directory = folder_.Path();
  options.output_file = log;
  return std::make_unique<ChildProcess>(argv, options);
}

void SoundServer::Start() {
  if (kind_ == SoundServerKind::kPipeWire) {
    StartPipeWire();
  } else {
    StartPulseAudio();
  }
  WaitForSink();
}

void SoundServer::StartPipeWire() {
  const std::string runtime = server_env_.at("XDG_RUNTIME_DIR");
  // Restart leaves the bus running, so it is launched only the first time.
  if (!bus_) {
    bus_ = Launch("dbus.log", {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                               "--address=unix:path=" + runtime + "/bus", "--print-address"});
    // The address is printed once the bus accepts connections.
    if (!PollUntil(kStartTimeout,
                   [this] {
                     // Launch sends stdout to the log file, so that is where the printed address
                     // shows up. A daemon that has ended stops the wait early, and the second
                     // Running check then reports it as a failure.
                     return ReadTextFile(folder_.Path() + "/dbus.log").find("unix:path=") !=
                                std::string::npos ||
                            !bus_->Running();
                   }) ||
        !bus_->Running()) {
      throw std::runtime_error("the private dbus-daemon did not start; logs:\n" + Logs());
    }
  }
  pipewire_ = Launch("pipewire.log", {"pipewire"});
  // pipewire-pulse gives up its null sink when it starts before pipewire answers.
  const ChildOptions query = QueryOptions();
  // A zero exit code means that pw-cli got an answer from pipewire. Each try is cut off after 2 s,
  // so a tool that hangs cannot use up the whole wait.
  if (!PollUntil(kStartTimeout,
                 [&] {
                   return Run({"pw-cli", "info", "0"}, query, seconds(2)).exit_code == 0 ||
                          !pipewire_->Running();
                 }) ||
      !pipewire_->Running()) {
    throw std::runtime_error("pipewire did not answer within 10 s; logs:\n" + Logs());
  }
  // Nothing waits for this process or the next one here; WaitForSink notices when either ends or
  // the sink does not appear.
  wireplumber_ = Launch("wireplumber.log", {"wireplumber"});
  // The folder of pipewire-pulse's socket, made beforehand: a client looking for the server
  // (the readiness check's pactl) makes it too, and pipewire-pulse gives up when that happens
  // between its own check for the folder and its making it.
  MakeFolder(runtime + "/pulse");
  pipewire_pulse_ = Launch("pipewire-pulse.log", {"pipewire-pulse"});
}

void SoundServer::StartPulseAudio() {
  const std::string root = folder_.Path();
  // With -n the daemon skips its default script, so it loads just the modules given here. Staying
  // in the foreground keeps the pid that Freeze and Stop signal, and the negative idle time keeps
  // the daemon alive while no client is connected.
  pulseaudio_ = Launch(
      "pulseaudio.log",
      // Real-time and high priority where the system grants them, as a desktop runs it.
      {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
       "--realtime=yes", "--high-priority=yes", "--log-target=stderr", "-L",
       "module-native-protocol-unix socket=" + root + "/server/native auth-anonymous=1", "-L",
       // Without rewinds the monitor gets every sample: a sink that rewinds to mix in a new
       // stream early loses the start of that stream at its monitor.
       std::string("module-null-sink sink_name=") + kSinkName +
           " rate=48000 format=float32le channels=2 norewinds=1",
       "-L", "module-suspend-on-idle timeout=" + std::to_string(options_.suspend_timeout_seconds)});
}

void SoundServer::WaitForSink() {
  // The newline is part of the match, so a sink whose name merely begins with the wanted one does
  // not count.
  const std::string wanted = std::string("Default Sink: ") + kSinkName + "\n";
  const ChildOptions query = QueryOptions();
  const auto all_running = [this] {
    // Pointers that belong to the other kind are empty and skipped, so one loop serves both kinds.
    for (ChildProcess* process : {bus_.get(), pipewire_.get(), wireplumber_.get(),
                                  pipewire_pulse_.get(), pulseaudio_.get()}) {
      if (process != nullptr && !process->Running()) return false;
    }
    return true;
  };
  const bool ready = PollUntil(kStartTimeout, [&] {
    return Run({"pactl", "info"}, query, seconds(2)).output.find(wanted) != std::string::npos ||
           !all_running();
  });
  // The wait also ends when a process has died, so ready alone does not mean success. Ready with a
  // dead process is reported as ended at start, not ready as a missing sink.
  if (!ready || !all_running()) {
    throw std::runtime_error(
        NameOf(kind_) +
        (ready ? " ended at start"
               : " has no default sink " + std::string(kSinkName) + " within 10 s") +
        "; logs:\n" + Logs());
  }
}

// Thaws first because a stopped process does not act on SIGTERM until it is continued, and would
// use up its whole grace period. Resetting each pointer makes a second call harmless.
void SoundServer::StopAll() {
  Thaw();
  for (std::unique_ptr<ChildProcess>* process :
       {&pipewire_pulse_, &wireplumber_, &pipewire_, &pulseaudio_, &bus_}) {
    if (*process) (*process)->Stop(kStopGrace);
    process->reset();
  }
}

void SoundServer::Restart() {
  Thaw();
  // The bus is missing from this list on purpose: it stays up, and the new processes connect to it
  // at the same address.
  for (std::unique_ptr<ChildProcess>* process :
       {&pipewire_pulse_, &wireplumber_, &pipewire_, &pulseaudio_}) {
    if (*process) (*process)->Stop(kStopGrace);
    process->reset();
  }
  ++restarts_;
  for (const std::string& log : log_files_) {
    // Appending keeps the output from before the restart, and the marker separates it from what
    // follows.
    std::ofstream(log, std::ios::app) << "--- restart " << restarts_ << " ---\n";
  }
  Start();
}

std::vector<pid_t> SoundServer::ServingPids() const {
  std::vector<pid_t> pids;
  for (const ChildProcess* process : {pipewire_.get(), pipewire_pulse_.get(), pulseaudio_.get()}) {
    if (process != nullptr) pids.push_back(process->Pid());
  }
  return pids;
}

void SoundServer::Freeze() {
  for (pid_t pid : ServingPids()) kill(pid, SIGSTOP);
}

// SIGCONT does not disturb a process that is not stopped, so StopAll and Restart call this without
// knowing whether the server is frozen.
void SoundServer::Thaw() {
  for (pid_t pid : ServingPids()) kill(pid, SIGCONT);
}

ChildOptions SoundServer::QueryOptions() const {
  ChildOptions options;
  ApplyTo(options);
  // Their complaints while the server starts or is frozen are expected; kept for Logs().
  options.output_file = folder_.Path() + "/queries.log";
  return options;
}

// A timeout gives exit code -1 and throws like any other failure, so a frozen server costs a
// caller about 5 s instead of blocking it.
std::string SoundServer::Query(const std::vector<std::string>& argv) const {
  const RunResult result = Run(argv, QueryOptions(), kQueryTimeout);
  if (result.exit_code != 0) {
    throw std::runtime_error(argv[0] + " failed against " + NameOf(kind_) + " (exit " +
                             std::to_string(result.exit_code) + ")");
  }
  return result.output;
}

// Failed tools and output that is no JSON array both throw runtime_error, which is swallowed here
// so that callers can poll. A list without the null sink gives the same empty answer.
std::string SoundServer::SinkState() const {
  try {
    for (const QJsonValue sink :
         JsonArrayOf(Query({"pactl", "--format=json", "list", "sinks"}), "pactl list sinks")) {
      if (sink["name"].toString() == kSinkName) return sink["state"].toString().toStdString();
    }
  } catch (const std::runtime_error&) {
  }
  return {};
}

std::vector<PlaybackStream> SoundServer::PlaybackStreams() const {
  std::vector<PlaybackStream> streams;
  if (kind_ == SoundServerKind::kPipeWire) {
    for (const QJsonValue object : JsonArrayOf(Query({"pw-dump"}), "pw-dump")) {
      // pw-dump lists objects of many types. A missing key reads as an empty string, so objects
      // without these fields drop out instead of failing.
      if (object["type"].toString() != "PipeWire:Interface:Node") continue;
      const QJsonObject info = object["info"].toObject();
      const QJsonObject props = info["props"].toObject();
      if (props["media.class"].toString() != "Stream/Output/Audio") continue;
      streams.push_back({PropertiesOf(props), info["state"].toString() == "running"});
    }
  } else {
    for (const QJsonValue input : JsonArrayOf(
             Query({"pactl", "--format=json", "list", "sink-inputs"}), "pactl list sink-inputs")) {
      streams.push_back({PropertiesOf(input["properties"].toObject()), !input["corked"].toBool()});
    }
  }
  return streams;
}

// Every recording of this server uses the same file names in its folder, and a new one deletes the
// earlier file. Read the samples of one before starting the next, and before the server goes.
std::unique_ptr<MonitorRecording> SoundServer::RecordMonitor() const {
  return std::make_unique<MonitorRecording>(client_env_, client_unset_, folder_.Path());
}

// Goes in the order of first launch. A file that cannot be read leaves just its heading.
std::string SoundServer::Logs() const {
  std::string logs;
  for (const std::string& log : log_files_) {
    logs += "--- " + std::filesystem::path(log).filename().string() + " ---\n" + ReadTextFile(log);
  }
  return logs;
}

}  // namespace harness
