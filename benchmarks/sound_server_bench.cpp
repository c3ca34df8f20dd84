// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Whole-process figures on a desktop sound stack of our own (PipeWire, WirePlumber and
// pipewire-pulse with the null sink auto_null) and a private Xvfb:
//  - a hit, click to the first loud sample at the sink, warm (the previous shot ended under a
//    second ago) and cold (after a silence long enough for the sink to suspend), against a
//    native PipeWire client of our own that starts a burst on a click
//    (marrowtide_floor_sound_window), the two clicked in turn;
//  - the wait before Start: the sound server's CPU with the game and without, the game's
//    context switches, the sink's state at the end;
//  - start-up to the first painted frame and memory at that frame, against the plain Qt floor
//    window, started in turn.
//
// Clicks are XTest events sent from here; the sink is heard through a passive capture of its
// monitor (sink_recorder.h), whose buffers carry the graph's own monotonic time.
//
// Usage: marrowtide_sound_server_bench [PAIRS [HITS [WAIT_SECONDS [SILENCE_SECONDS]]]]
//        (defaults 60, 15, 10 and 8); the programs' logs go to MARROWTIDE_BENCH_LOG_DIR if set.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "first_frame.h"
#include "harness/child_process.h"
#include "harness/sound_server.h"
#include "harness/x_display.h"
#include "proc_usage.h"
#include "results.h"
#include "screen_watch.h"
#include "sink_recorder.h"

namespace {

using bench::Format;
using bench::NowNs;
using bench::Ratio;
using bench::Summarize;
using bench::Summary;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

constexpr auto kStopGrace = std::chrono::seconds(2);
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;
// Loud at the sink: 0.05 of full scale. The shot's first sample is above 0.09 and it rises at
// once; the floor's burst is at 0.5 from its first sample.
constexpr float kLoud = 0.05f;
// Where things are in the game's window (window/form1.txt): Start, and the five targets.
constexpr int kStartX = 37, kStartY = 300;
constexpr int kTargetWidth = 41, kTargetHeight = 57;
constexpr int kTargets[5][2] = {{168, 104}, {280, 24}, {304, 176}, {40, 72}, {8, 184}};
// The floor's window, at the screen's top-left corner.
constexpr int kFloorWidth = 200, kFloorHeight = 120;

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// A child's options: on the sound server and the X server, its output into `log`.
harness::ChildOptions ClientOptions(const harness::SoundServer& sound, const std::string& display,
                                    const std::string& log) {
  harness::ChildOptions options;
  sound.ApplyTo(options);
  // The game picks its output as on a player's desktop, not the driver a shell may name.
  options.unset_environment.push_back("SDL_AUDIODRIVER");
  options.environment["DISPLAY"] = display;
  options.environment["QT_QPA_PLATFORM"] = "xcb";
  options.output_file = log;
  return options;
}

// The sound server's own processes: pipewire, pipewire-pulse and wireplumber.
std::vector<pid_t> ServerPids(const harness::SoundServer& sound) {
  std::vector<pid_t> pids = sound.ServingPids();
  for (pid_t pid : bench::ChildrenNamed(getpid(), "wireplumber")) pids.push_back(pid);
  return pids;
}

// One program that is clicked for sounds, and where.
class Shooter {
 public:
  virtual ~Shooter() = default;
  virtual const char* Label() const = 0;
  // Where to click next for a sound, in screen coordinates; false when nothing to click yet.
  virtual bool Aim(int* x, int* y) = 0;
};

// The game after Start: aims at a target that is up.
class GameShooter : public Shooter {
 public:
  GameShooter(bench::ScreenWatch& screen, const bench::Picture& picture, XWindow window)
      : screen_(screen), picture_(picture), window_(window) {
    screen_.Origin(window_, &x_, &y_);
  }
  const char* Label() const override { return "game"; }
  bool Aim(int* x, int* y) override {
    for (const auto& target : kTargets) {
      if (screen_.DiffersFromPicture(window_, picture_, target[0], target[1], kTargetWidth,
                                     kTargetHeight)) {
        *x = x_ + target[0] + kTargetWidth / 2;
        *y = y_ + target[1] + kTargetHeight / 2;
        return true;
      }
    }
    return false;
  }
  void ClickStart() { screen_.Click(x_ + kStartX, y_ + kStartY); }

 private:
  bench::ScreenWatch& screen_;
  const bench::Picture& picture_;
  XWindow window_;
  int x_ = 0, y_ = 0;
};

// The floor window: anywhere in it.
class FloorShooter : public Shooter {
 public:
  const char* Label() const override { return "floor"; }
  bool Aim(int* x, int* y) override {
    *x = kFloorWidth / 2;
    *y = kFloorHeight / 2;
    return true;
  }
};

struct Hits {
  std::vector<double> latency_ms;
  int missed = 0;          // clicks that brought no sound (the target went down first)
  int sink_suspended = 0;  // hits that found the sink suspended
  std::int64_t click_uncertainty_ns = 0;
};

// Clicks until a click brings a sound, then notes the time from the click to the first loud
// sample at the sink. With `server` given, whether the sink is suspended is noted before the
// click (and the click waits 200 ms more, clear of pactl's own start).
void Shoot(Shooter& shooter, bench::SinkRecorder& recorder, bench::ScreenWatch& screen,
           const harness::SoundServer* server, Hits& hits) {
  const std::int64_t give_up = NowNs() + 30 * kSecond;
  while (NowNs() < give_up) {
    int x = 0, y = 0;
    if (!shooter.Aim(&x, &y)) {
      SleepMs(20);
      continue;
    }
    bool suspended = false;
    if (server != nullptr) {
      suspended = server->SinkState() == "SUSPENDED";
      SleepMs(200);
    }
    std::int64_t sent_within = 0;
    const std::int64_t clicked = screen.Click(x, y, &sent_within);
    hits.click_uncertainty_ns = std::max(hits.click_uncertainty_ns, sent_within);
    const auto loud = recorder.FirstLoudSince(clicked, clicked + 2 * kSecond);
    if (loud) {
      hits.latency_ms.push_back((*loud - clicked) / 1e6);
      if (suspended) ++hits.sink_suspended;
      return;
    }
    ++hits.missed;
  }
  throw std::runtime_error(std::string("no click on the ") + shooter.Label() +
                           " brought a sound within 30 s");
}

// Warm hits: the two clicked in turn, the order swapped every round, each click once the sink
// has been quiet for 200 ms; so the game's previous shot ended about half a second before.
void WarmHits(Shooter& game, Shooter& floor, bench::SinkRecorder& recorder,
              bench::ScreenWatch& screen, int rounds, Hits& game_hits, Hits& floor_hits) {
  Hits unused;
  for (int round = -1; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool game_turn = (turn + std::max(round, 0)) % 2 == 0;
      recorder.WaitForQuiet(200 * kMs, NowNs() + 5 * kSecond);
      Hits& noted = round < 0 ? unused : (game_turn ? game_hits : floor_hits);
      Shoot(game_turn ? game : floor, recorder, screen, nullptr, noted);
    }
  }
  recorder.WaitForQuiet(200 * kMs, NowNs() + 5 * kSecond);
}

// Waits up to `timeout_s` for the sink to suspend, as it does with nothing playing.
void WaitForSuspendedSink(const harness::SoundServer& server, double timeout_s) {
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeout_s * kSecond);
  while (server.SinkState() != "SUSPENDED" && NowNs() < deadline) SleepMs(200);
}

// Cold hits: the two in turn, each after `silence_s` without a loud sample at the sink and
// once the sink has suspended (waiting up to 5 s more for that).
void ColdHits(Shooter& game, Shooter& floor, bench::SinkRecorder& recorder,
              bench::ScreenWatch& screen, const harness::SoundServer& server, int rounds,
              double silence_s, Hits& game_hits, Hits& floor_hits) {
  const auto silence = static_cast<std::int64_t>(silence_s * kSecond);
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool game_turn = (turn + round) % 2 == 0;
      recorder.WaitForQuiet(silence, NowNs() + silence + 10 * kSecond);
      WaitForSuspendedSink(server, 5);
      Shoot(game_turn ? game : floor, recorder, screen, &server,
            game_turn ? game_hits : floor_hits);
    }
  }
}

void WriteHitRows(int order, const std::string& name, const std::string& what, const Hits& game,
                  const Hits& floor) {
  const Summary g = Summarize(game.latency_ms), f = Summarize(floor.latency_ms);
  const double difference = g.median - f.median;
  WriteRow({order, what + " (median of " + std::to_string(g.count) + ")",
            Format(g.median, 1) + " ms, p90 " + Format(g.p90, 1),
            Format(f.median, 1) + " ms, p90 " + Format(f.p90, 1), Format(difference, 1, "ms"),
            "<= +3 ms", difference <= 3.0 ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(order, name + "_ms", g.median, "ms");
  WriteFigure(order, name + "_p90_ms", g.p90, "ms");
  WriteFigure(order, name + "_min_ms", g.min, "ms");
  WriteFigure(order, name + "_max_ms", g.max, "ms");
  WriteFigure(order, name + "_floor_ms", f.median, "ms");
  WriteFigure(order, name + "_floor_p90_ms", f.p90, "ms");
  WriteFigure(order, name + "_floor_min_ms", f.min, "ms");
  WriteFigure(order, name + "_floor_max_ms", f.max, "ms");
  WriteFigure(order, name + "_difference_ms", difference, "ms");
  WriteFigure(order, name + "_missed_clicks", game.missed + floor.missed, "clicks", 0);
  WriteFigure(order, name + "_click_uncertainty_us",
              std::max(game.click_uncertainty_ns, floor.click_uncertainty_ns) / 1e3, "us", 0);
}

// The sound server's CPU and the game's threads over `seconds`.
struct Waiting {
  double server_cpu_ms = 0;
  bench::Usage game;
  std::string sink_state;
};

Waiting MeasureWaiting(const harness::SoundServer& server, pid_t game_pid, double seconds) {
  Waiting waiting;
  std::map<int, bench::ThreadUse> threads_before;
  if (game_pid > 0) threads_before = bench::ThreadsOf(game_pid);
  const std::vector<pid_t> server_pids = ServerPids(server);
  const auto server_before = bench::ThreadsOf(server_pids);
  const std::int64_t t0 = NowNs();
  SleepMs(seconds * 1000);
  const auto server_after = bench::ThreadsOf(server_pids);
  const double waited = (NowNs() - t0) / 1e9;
  if (game_pid > 0) {
    waiting.game = bench::Difference(game_pid, threads_before, bench::ThreadsOf(game_pid), waited);
  }
  waiting.server_cpu_ms = bench::CpuNsBetween(server_before, server_after) / 1e6 * seconds / waited;
  waiting.sink_state = server.SinkState();
  return waiting;
}

// Waits until WirePlumber has linked the recorder (the only client of the sink's monitor) to
// the monitor: a passive link is made at once, though no sample moves on it until the sink runs.
void WaitForRecorderLink(const harness::SoundServer& sound) {
  harness::ChildOptions options;
  sound.ApplyTo(options);
  const std::int64_t deadline = NowNs() + 10 * kSecond;
  for (;;) {
    const std::string links =
        harness::Run({"pw-link", "--links"}, options, std::chrono::seconds(5)).output;
    if (links.find("auto_null:monitor_FL\n  |-> ") != std::string::npos) return;
    if (NowNs() > deadline) {
      throw std::runtime_error("the recorder was not linked to the sink; the links:\n" + links);
    }
    SleepMs(50);
  }
}

void Run(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 60;
  const int hits = argc > 2 ? std::atoi(argv[2]) : 15;
  const double wait_s = argc > 3 ? std::atof(argv[3]) : 10.0;
  const double silence_s = argc > 4 ? std::atof(argv[4]) : 8.0;

  // The programs' logs: where MARROWTIDE_BENCH_LOG_DIR says, kept; else a folder of our own.
  harness::TempDirectory work;
  const char* log_dir = std::getenv("MARROWTIDE_BENCH_LOG_DIR");
  const std::string dir = log_dir != nullptr && *log_dir != '\0' ? log_dir : work.Path();
  std::filesystem::create_directories(dir);
  harness::VirtualServer x_server(1024, 768, dir + "/xvfb.log");
  bench::ScreenWatch screen(x_server.Name());
  const bench::Picture picture = bench::DecodePicture(MARROWTIDE_BACKGROUND);
  // Idle sinks suspend after Debian's 5 s, as on a player's desktop.
  harness::SoundServer sound(harness::SoundServerKind::kPipeWire, {.suspend_timeout_seconds = 5});
  // The recorder, made in this process, listens on the same server.
  sound.ApplyToThisProcess();
  const auto client = [&](const std::string& log) {
    return ClientOptions(sound, x_server.Name(), dir + "/" + log);
  };
  const bench::Program game{"the game", {MARROWTIDE_EXECUTABLE}};
  const bench::Program floor{"the floor window", {MARROWTIDE_FLOOR_WINDOW}};

  // Waiting before Start: first nothing but the server, once it has settled after its own
  // start (its sink suspended, then 3 s more), then the game.
  WaitForSuspendedSink(sound, 15);
  SleepMs(3000);
  const Waiting no_game = MeasureWaiting(sound, -1, wait_s);
  bench::Started game_up = bench::StartAndWaitForFrame(screen, game, picture, client("game.log"));
  SleepMs(1000);
  const Waiting with_game = MeasureWaiting(sound, game_up.child->Pid(), wait_s);
  const double switches_per_s =
      (with_game.game.total.wakeups + with_game.game.total.preempted) / with_game.game.seconds;
  const double extra_cpu = with_game.server_cpu_ms - no_game.server_cpu_ms;
  const std::string of_wait = Format(wait_s, 0, "s");
  WriteRow({bench::kSoundIdleOrder, "PipeWire, waiting before Start " + of_wait + ": server CPU",
            Format(with_game.server_cpu_ms, 1, "ms"),
            Format(no_game.server_cpu_ms, 1, "ms") + " no game", Format(extra_cpu, 1, "ms"),
            "within 20 ms", std::abs(extra_cpu) <= 20 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kSoundIdleOrder, "  our context switches (all threads)",
            Format(switches_per_s, 1, "/s"), "-", "-", "<= 5 /s",
            switches_per_s <= 5 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kSoundIdleOrder, "  the sink at the end", with_game.sink_state,
            no_game.sink_state + " no game", "-", "SUSPENDED",
            with_game.sink_state == "SUSPENDED" ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_ms", with_game.server_cpu_ms, "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_no_game_ms", no_game.server_cpu_ms,
              "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_difference_ms", extra_cpu, "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_context_switches_per_s", switches_per_s, "/s", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_game_cpu_ms", with_game.game.total.cpu_ns / 1e6,
              "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_sink_state", with_game.sink_state, "-");
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_wait_s", wait_s, "s", 1);
  std::fprintf(stderr, "waiting before Start on PipeWire, %.1f s, the game's threads:\n%s",
               with_game.game.seconds, with_game.game.detail.c_str());

  // Hits: the game after Start beside the floor, both heard at the sink's monitor.
  bench::SinkRecorder recorder("auto_null", kLoud);
  WaitForRecorderLink(sound);
  GameShooter game_shooter(screen, picture, game_up.window);
  game_shooter.ClickStart();
  FloorShooter floor_shooter;
  Hits warm_game, warm_floor, cold_game, cold_floor;
  std::uint32_t quantum = 0;
  {
    screen.Drain();
    harness::ChildProcess floor_up({MARROWTIDE_FLOOR_SOUND_WINDOW, "warm"},
                                   client("floor_sound.log"));
    if (screen.WaitForMap(kFloorWidth, kFloorHeight, NowNs() + 10 * kSecond) == 0) {
      throw std::runtime_error("the warm floor showed no window");
    }
    WarmHits(game_shooter, floor_shooter, recorder, screen, hits, warm_game, warm_floor);
    quantum = recorder.LargestBufferFrames();
    floor_up.Stop(kStopGrace);
  }
  {
    screen.Drain();
    harness::ChildProcess floor_up({MARROWTIDE_FLOOR_SOUND_WINDOW, "cold"},
                                   client("floor_sound.log"));
    if (screen.WaitForMap(kFloorWidth, kFloorHeight, NowNs() + 10 * kSecond) == 0) {
      throw std::runtime_error("the cold floor showed no window");
    }
    ColdHits(game_shooter, floor_shooter, recorder, screen, sound, hits, silence_s, cold_game,
             cold_floor);
    floor_up.Stop(kStopGrace);
  }
  game_up.child->Stop(kStopGrace);
  WriteHitRows(bench::kSoundHitOrder, "pw_warm_hit",
               "PipeWire, warm hit: click -> first loud sample at the sink", warm_game, warm_floor);
  WriteHitRows(bench::kSoundHitOrder, "pw_cold_hit",
               "PipeWire, cold hit after " + Format(silence_s, 0, "s") + " of silence", cold_game,
               cold_floor);
  WriteRow({bench::kSoundHitOrder, "  cold hits that found the sink suspended",
            std::to_string(cold_game.sink_suspended) + " of " +
                std::to_string(cold_game.latency_ms.size()),
            std::to_string(cold_floor.sink_suspended) + " of " +
                std::to_string(cold_floor.latency_ms.size()),
            "-", "all", Verdict::kInfo});
  WriteFigure(bench::kSoundHitOrder, "pw_cold_hit_sink_suspended", cold_game.sink_suspended, "hits",
              0);
  WriteFigure(bench::kSoundHitOrder, "pw_cold_hit_floor_sink_suspended", cold_floor.sink_suspended,
              "hits", 0);
  WriteFigure(bench::kSoundHitOrder, "pw_hit_quantum_frames", quantum, "frames", 0);

  // Start-up and memory with the server running: the two in turn, the order swapped every
  // round, after one unmeasured start of each.
  const bench::Program* programs[] = {&game, &floor};
  const char* logs[] = {"game.log", "floor.log"};
  std::vector<double> frame[2], resident[2], anonymous[2];
  for (int pair = -1; pair < pairs; ++pair) {
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + std::max(pair, 0)) % 2;
      bench::Started started =
          bench::StartAndWaitForFrame(screen, *programs[which], picture, client(logs[which]));
      started.child->Stop(kStopGrace);
      if (pair < 0) continue;
      frame[which].push_back(started.frame_ms);
      resident[which].push_back(started.memory.resident_mib);
      anonymous[which].push_back(started.memory.anonymous_mib);
    }
  }
  const std::string of_pairs = " (median of " + std::to_string(pairs) + ")";
  struct Paired {
    const char* figure;
    const char* name;
    std::vector<double>* values;
    const char* unit;
  } paired[] = {
      {"PipeWire, start-up to first painted frame", "pw_startup_ms", frame, "ms"},
      {"PipeWire, resident memory at first frame", "pw_rss_mib", resident, "MiB"},
      {"PipeWire, anonymous memory (RssAnon) at first frame", "pw_rss_anon_mib", anonymous, "MiB"},
  };
  for (const Paired& row : paired) {
    const double ours = Summarize(row.values[0]).median;
    const double base = Summarize(row.values[1]).median;
    WriteRow({bench::kSoundStartupOrder, row.figure + of_pairs, Format(ours, 1, row.unit),
              Format(base, 1, row.unit), Ratio(ours, base), "<= x1.10",
              ours <= 1.10 * base ? Verdict::kMet : Verdict::kMissed});
    const std::string name = row.name;
    const std::string stem = name.substr(0, name.rfind('_'));
    const std::string unit_suffix = name.substr(name.rfind('_'));
    WriteFigure(bench::kSoundStartupOrder, name, ours, row.unit, 1);
    WriteFigure(bench::kSoundStartupOrder, stem + "_floor" + unit_suffix, base, row.unit, 1);
    WriteFigure(bench::kSoundStartupOrder, stem + "_ratio", Ratio(ours, base), "ratio");
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marrowtide_sound_server_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
