// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A private desktop sound server for the tests and benchmarks that play through a real one:
// PipeWire as Debian's desktop runs it (with wireplumber and pipewire-pulse, on a session bus
// of its own), or a PulseAudio daemon alone. Either has one null sink, "auto_null", float32
// stereo at 48 kHz, and lives in a private runtime and configuration folder, so it touches
// nothing of the user's and parallel runs never meet.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/child_process.h"

namespace harness {

enum class SoundServerKind { kPipeWire, kPulseAudio };

// "PipeWire" or "PulseAudio".
std::string NameOf(SoundServerKind kind);

struct SoundServerOptions {
  // Seconds an idle sink waits before it suspends (Debian's default is 5).
  int suspend_timeout_seconds = 1;
  // PipeWire only: the smallest period the graph runs at, in frames, whatever its clients ask
  // for; 0 keeps the server's own (16). A larger one gives streams slack on a loaded machine.
  int min_quantum_frames = 0;
};

// One playback stream as the server lists it.
struct PlaybackStream {
  std::map<std::string, std::string> properties;
  // Moving samples: the PipeWire node is running; the PulseAudio sink input is not corked.
  bool active = false;
};

// What the sink's monitor recorded: interleaved float samples, kChannels a frame, kRate frames
// a second (the sink's own format, so nothing is converted on the way).
class MonitorRecording {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  // Starts parec on the monitor and waits until samples arrive. Throws std::runtime_error
  // when they do not within a few seconds.
  MonitorRecording(const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& unset_environment, const std::string& folder);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // What has been recorded so far; the recording goes on.
  std::vector<float> SoFar() const;
  // Ends the recording and returns everything recorded.
  std::vector<float> Stop();

 private:
  std::string file_;
  std::string log_;
  std::unique_ptr<ChildProcess> parec_;
};

class SoundServer {
 public:
  // Starts the server in a fresh private folder and waits (at most 10 s) until its null sink
  // exists. Throws std::runtime_error with the reason and the servers' logs when it does not.
  explicit SoundServer(SoundServerKind kind, SoundServerOptions options = {});
  // Stops every process it started, thawed first if frozen.
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  SoundServerKind Kind() const { return kind_; }
  static constexpr char kSinkName[] = "auto_null";

  // The variables a client sets to find this server (and nothing of the user's), and those it
  // must not have.
  const std::map<std::string, std::string>& ClientEnvironment() const { return client_env_; }
  const std::vector<std::string>& ClientUnsetEnvironment() const { return client_unset_; }
  // Puts both into `options`, for a child that plays on this server.
  void ApplyTo(ChildOptions& options) const;
  // Puts both into this process's environment, for code that plays in-process.
  void ApplyToThisProcess() const;

  // Kills the server's processes and starts them again, waiting for the null sink as at start;
  // clients lose their connections. Throws as the constructor does.
  void Restart();
  // Stops (SIGSTOP) or continues (SIGCONT) the processes that serve clients: pipewire and
  // pipewire-pulse, or pulseaudio. A frozen server accepts connections but never answers.
  void Freeze();
  void Thaw();
  // The pids of the processes Freeze stops.
  std::vector<pid_t> ServingPids() const;

  // The null sink's state as pactl names it: "RUNNING", "IDLE" or "SUSPENDED"; empty when the
  // server does not answer.
  std::string SinkState() const;
  // The playback streams the server has now. Throws when it does not answer.
  std::vector<PlaybackStream> PlaybackStreams() const;
  // Starts recording the null sink's monitor.
  std::unique_ptr<MonitorRecording> RecordMonitor() const;

  // Everything the server's processes wrote, for a failure message.
  std::string Logs() const;

 private:
  void Start();
  void StopAll();
  void StartPipeWire();
  void StartPulseAudio();
  std::unique_ptr<ChildProcess> Launch(const std::string& log_name,
                                       const std::vector<std::string>& argv);
  void WaitForSink();
  // How the query tools run: against this server, their errors into a log of their own.
  ChildOptions QueryOptions() const;
  // Runs a query tool against the server; its stdout, or throws when it fails.
  std::string Query(const std::vector<std::string>& argv) const;

  SoundServerKind kind_;
  SoundServerOptions options_;
  TempDirectory folder_;
  std::map<std::string, std::string> server_env_;
  std::map<std::string, std::string> client_env_;
  std::vector<std::string> client_unset_;
  std::vector<std::string> log_files_;
  // In the order started; stopped in reverse.
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> pipewire_;
  std::unique_ptr<ChildProcess> wireplumber_;
  std::unique_ptr<ChildProcess> pipewire_pulse_;
  std::unique_ptr<ChildProcess> pulseaudio_;
  int restarts_ = 0;
};

}  // namespace harness
