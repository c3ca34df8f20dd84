// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Whole-process figures as a player runs the game: on a desktop sound stack of our own
// (PipeWire, WirePlumber and pipewire-pulse with the null sink auto_null) and a private Xvfb
// with openbox managing the windows:
//  - start-up to the first painted frame and memory at that frame (RSS, RssAnon, Pss) against
//    two floors, the plain Qt window and the same holding an idle PipeWire stream, the three
//    started in turn, each figure a ratio within one round;
//  - the wait before Start: the sound server's CPU with the game and without, in alternate
//    windows, the game's context switches, the sink's state at the end;
//  - running at its fastest pace (500 ms): the game's CPU, per tick;
//  - a hit, click to the first loud sample at the sink, warm (the previous shot ended under a
//    second ago) and cold (after a silence long enough for the sink to suspend), against a
//    native PipeWire client of our own that starts a burst on a click
//    (marrowtide_floor_sound_window), the two clicked in turn; the game's CPU per hit;
//  - the programs a player would otherwise run, each clicked in turn with the game: an SDL2
//    game with a 1024-sample buffer and a PulseAudio client with default buffer attributes
//    (marrowtide_peer_sdl_window, marrowtide_peer_pulse_window);
//  - the game's PulseAudio output on PulseAudio's own daemon (started beside the PipeWire
//    stack, with its own null sink), against a native PulseAudio client asking for the least
//    latency, the same peers beside it, and its shot whole under a build's load;
//  - on the game's ALSA way (SDL's driver, where no sound server is found; alsa_route.h): warm
//    hits and the shot whole under a build's load, against an SDL2 client with the same buffer
//    on the same device (marrowtide_floor_sdl_window).
//
// Clicks are XTest events sent from here; the sink is heard through a passive capture of its
// monitor (sink_recorder.h), whose buffers carry the graph's own monotonic time; on PulseAudio's
// daemon through its own capture of the monitor (pulse_sink_recorder.h).
//
// Usage: marrowtide_sound_server_bench [ROUNDS [HITS [WAIT_SECONDS [SILENCE_SECONDS [SHOTS]]]]]
//        (defaults 40, 30, 10, 6 and 200); the programs' logs go to MARROWTIDE_BENCH_LOG_DIR if
//        set.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "alsa_route.h"
#include "build_load.h"
#include "first_frame.h"
#include "harness/child_process.h"
#include "harness/sound_server.h"
#include "harness/x_display.h"
#include "mono_float_format.h"
#include "proc_usage.h"
#include "pulse_sink_recorder.h"
#include "results.h"
#include "screen_watch.h"
#include "sink_recorder.h"
#include "support/heard_sound.h"

namespace {

using bench::Format;
using bench::MedianAndIqr;
using bench::NowNs;
using bench::Summarize;
using bench::Summary;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

constexpr auto kStopGrace = std::chrono::seconds(2);
// From the last press in the game's window until its stream is idle: the 5 s it waits for a
// press, the shot's linger, and some slack.
constexpr double kNobodyPlaysMs = 7000;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;
// Loud at the sink: 0.05 of full scale. The shot's first sample is above 0.09 and it rises at
// once; the floor's burst is at 0.5 from its first sample.
constexpr float kLoud = 0.05f;
// Where things are in the game's window (window/form1.txt): Start, the slider, and the five
// targets.
constexpr int kStartX = 37, kStartY = 300;
constexpr int kSliderX = 200, kSliderY = 300;
constexpr int kTargetWidth = 41, kTargetHeight = 57;
constexpr int kTargets[5][2] = {{168, 104}, {280, 24}, {304, 176}, {40, 72}, {8, 184}};
// The floor's window, at the screen's top-left corner.
constexpr int kFloorWidth = 200, kFloorHeight = 120;
// The minimal Qt widget's window (floor_click_widget.cpp).
constexpr int kClickFloorWidth = 160, kClickFloorHeight = 100;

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
  // How long after a click its sound may come.
  virtual std::int64_t HeardWithinNs() const { return 2 * kSecond; }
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
    const int target = UpTarget();
    if (target < 0) return false;
    Centre(target, x, y);
    return true;
  }
  // The first target that is up, or -1.
  int UpTarget() {
    for (int i = 0; i < 5; ++i) {
      if (screen_.DiffersFromPicture(window_, picture_, kTargets[i][0], kTargets[i][1],
                                     kTargetWidth, kTargetHeight))
        return i;
    }
    return -1;
  }
  // Whether the target is down: its box shows the background.
  bool Down(int target) {
    return !screen_.DiffersFromPicture(window_, picture_, kTargets[target][0], kTargets[target][1],
                                       kTargetWidth, kTargetHeight);
  }
  // The target's centre on the screen.
  void Centre(int target, int* x, int* y) const {
    *x = x_ + kTargets[target][0] + kTargetWidth / 2;
    *y = y_ + kTargets[target][1] + kTargetHeight / 2;
  }
  // The middle row of each target's box, to tell a tick's change.
  std::vector<unsigned long> TargetRows() {
    std::vector<unsigned long> rows;
    for (const auto& target : kTargets) {
      const auto row =
          screen_.Strip(window_, target[0], target[1] + kTargetHeight / 2, kTargetWidth, 1);
      rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
  }
  // A spot of the background no target covers, on the screen.
  void Background(int* x, int* y) const {
    *x = x_ + 200;
    *y = y_ + 20;
  }
  // Clicks Start; the monotonic time of the press.
  std::int64_t ClickStart() { return screen_.Click(x_ + kStartX, y_ + kStartY); }

 private:
  bench::ScreenWatch& screen_;
  const bench::Picture& picture_;
  XWindow window_;
  int x_ = 0, y_ = 0;
};

// The floor window: anywhere in it.
class FloorShooter : public Shooter {
 public:
  FloorShooter(bench::ScreenWatch& screen, XWindow window) { screen.Origin(window, &x_, &y_); }
  const char* Label() const override { return "floor"; }
  bool Aim(int* x, int* y) override {
    *x = x_ + kFloorWidth / 2;
    *y = y_ + kFloorHeight / 2;
    return true;
  }

 private:
  int x_ = 0, y_ = 0;
};

struct Hits {
  std::vector<double> latency_ms;
  int missed = 0;          // clicks that brought no sound (the target went down first)
  int sink_suspended = 0;  // hits that found the sink suspended
  std::int64_t click_uncertainty_ns = 0;
};

// Waits until `shooter` has something to click, and where; false once `give_up_ns` has passed.
bool WaitForAim(Shooter& shooter, std::int64_t give_up_ns, int* x, int* y) {
  while (NowNs() < give_up_ns) {
    if (shooter.Aim(x, y)) return true;
    SleepMs(20);
  }
  return false;
}

// Waits up to `timeout_s` for the sink to suspend, as it does with nothing playing.
void WaitForSuspendedSink(const harness::SoundServer& server, double timeout_s) {
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeout_s * kSecond);
  while (server.SinkState() != "SUSPENDED" && NowNs() < deadline) SleepMs(200);
}

// A player's click falls anywhere in the graph's cycle. The bench's come a fixed time after the
// sink went quiet, which the capture learns at a cycle's start, so they would all fall at one
// phase of it, and a difference smaller than a cycle would read as none or as a whole cycle.
// So each click first waits a random part of 256 frames at 48 kHz (one period at 256, four at
// 64).
double ClickPhaseMs() {
  static std::mt19937 random(std::random_device{}());
  return std::uniform_real_distribution<double>(0.0, 256.0 * 1000.0 / 48000.0)(random);
}

// Clicks until a click brings a sound, then notes the time from the click to the first loud
// sample at the sink. With `server` given (a cold hit), each click first waits for the sink to
// suspend, since a click that found its target gone still woke the game's stream; whether the
// sink is suspended is noted before the click (and the click waits 200 ms more, clear of
// pactl's own start).
void Shoot(Shooter& shooter, bench::SinkTimeline& recorder, bench::ScreenWatch& screen,
           const harness::SoundServer* server, Hits& hits) {
  const std::int64_t give_up = NowNs() + 30 * kSecond;
  int x = 0, y = 0;
  for (int missed = 0; missed < 10; ++missed) {
    if (server != nullptr) WaitForSuspendedSink(*server, 15);
    if (!WaitForAim(shooter, server != nullptr ? NowNs() + 30 * kSecond : give_up, &x, &y)) break;
    bool suspended = false;
    if (server != nullptr) {
      suspended = server->SinkState() == "SUSPENDED";
      SleepMs(200);
    }
    SleepMs(ClickPhaseMs());
    std::int64_t sent_within = 0;
    const std::int64_t clicked = screen.Click(x, y, &sent_within);
    hits.click_uncertainty_ns = std::max(hits.click_uncertainty_ns, sent_within);
    const auto loud = recorder.FirstLoudSince(clicked, clicked + shooter.HeardWithinNs());
    if (loud) {
      hits.latency_ms.push_back((*loud - clicked) / 1e6);
      if (suspended) ++hits.sink_suspended;
      return;
    }
    ++hits.missed;
  }
  throw std::runtime_error(std::string("no click on the ") + shooter.Label() +
                           " brought a sound (30 s of aiming, or 10 clicks)");
}

// Warm hits: the two clicked in turn, the order swapped every round, each click once the sink
// has been quiet for 200 ms; so the game's previous shot ended about half a second before.
void WarmHits(Shooter& game, Shooter& floor, bench::SinkTimeline& recorder,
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

// Cold hits: the two in turn, each after `silence_s` without a loud sample at the sink and
// once the sink has suspended (Shoot waits up to 15 s more for that: the game's stream goes
// idle only once nobody has pressed in its window for 5 s).
void ColdHits(Shooter& game, Shooter& floor, bench::SinkTimeline& recorder,
              bench::ScreenWatch& screen, const harness::SoundServer& server, int rounds,
              double silence_s, Hits& game_hits, Hits& floor_hits) {
  const auto silence = static_cast<std::int64_t>(silence_s * kSecond);
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool game_turn = (turn + round) % 2 == 0;
      recorder.WaitForQuiet(silence, NowNs() + silence + 10 * kSecond);
      Shoot(game_turn ? game : floor, recorder, screen, &server,
            game_turn ? game_hits : floor_hits);
    }
  }
}

// The game's hits beside the floor's, each pair taken in one round; a `target` of "-..." makes
// an info row.
void WriteHitRows(int order, const std::string& name, const std::string& what, const Hits& game,
                  const Hits& floor, const std::string& target = "<= +0.5 ms") {
  std::vector<double> differences;
  for (std::size_t i = 0; i < std::min(game.latency_ms.size(), floor.latency_ms.size()); ++i)
    differences.push_back(game.latency_ms[i] - floor.latency_ms[i]);
  const Summary g = Summarize(game.latency_ms), f = Summarize(floor.latency_ms);
  const Summary d = Summarize(differences);
  WriteRow({order, what + " (" + std::to_string(d.count) + " pairs)", MedianAndIqr(g, 2, "ms"),
            MedianAndIqr(f, 2, "ms"), MedianAndIqr(d, 2, "ms"), target,
            target[0] == '-'  ? Verdict::kInfo
            : d.median <= 0.5 ? Verdict::kMet
                              : Verdict::kMissed});
  WriteFigure(order, name + "_ms", g.median, "ms");
  WriteFigure(order, name + "_p25_ms", g.p25, "ms");
  WriteFigure(order, name + "_p75_ms", g.p75, "ms");
  WriteFigure(order, name + "_floor_ms", f.median, "ms");
  WriteFigure(order, name + "_floor_p25_ms", f.p25, "ms");
  WriteFigure(order, name + "_floor_p75_ms", f.p75, "ms");
  WriteFigure(order, name + "_difference_ms", d.median, "ms");
  WriteFigure(order, name + "_difference_p25_ms", d.p25, "ms");
  WriteFigure(order, name + "_difference_p75_ms", d.p75, "ms");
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

// Runs a short helper (xdotool) to its end.
void RunTool(const std::vector<std::string>& argv, const std::string& display,
             const std::string& log) {
  harness::ChildOptions options;
  options.environment["DISPLAY"] = display;
  options.output_file = log;
  if (harness::Run(argv, options, std::chrono::seconds(20)).exit_code != 0)
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed; see " + log);
}

// Start-up and memory against both floors: the three started in turn, the order rotating
// every round, after one unmeasured start of each; each figure a ratio within a round.
void StartUps(bench::ScreenWatch& screen, const bench::Picture& picture, int rounds,
              const std::function<harness::ChildOptions(const std::string&)>& client) {
  const bench::Program programs[] = {
      {"the game", {MARROWTIDE_EXECUTABLE}},
      {"the floor window", {MARROWTIDE_FLOOR_WINDOW}},
      {"the floor window with a stream", {MARROWTIDE_FLOOR_WINDOW_STREAM}}};
  const char* logs[] = {"game.log", "floor.log", "floor_stream.log"};
  struct Measure {
    const char* figure;
    const char* name;
    const char* unit;
    double (*of)(const bench::Started&);
    std::vector<double> values[3];
  } measures[] = {
      {"start-up to first painted frame",
       "startup",
       "ms",
       [](const bench::Started& s) { return s.frame_ms; },
       {}},
      {"resident memory (RSS) at first frame",
       "rss",
       "MiB",
       [](const bench::Started& s) { return s.memory.resident_mib; },
       {}},
      {"anonymous memory (RssAnon) at first frame",
       "rss_anon",
       "MiB",
       [](const bench::Started& s) { return s.memory.anonymous_mib; },
       {}},
      {"proportional memory (Pss) at first frame",
       "pss",
       "MiB",
       [](const bench::Started& s) { return s.memory.proportional_mib; },
       {}},
  };
  for (int round = -1; round < rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (turn + std::max(round, 0)) % 3;
      bench::Started started =
          bench::StartAndWaitForFrame(screen, programs[which], picture, client(logs[which]));
      started.child->Stop(kStopGrace);
      if (round < 0) continue;
      for (Measure& measure : measures) measure.values[which].push_back(measure.of(started));
    }
  }
  const char* floors[] = {nullptr, "plain window", "window + idle stream"};
  const char* floor_names[] = {nullptr, "plain", "stream"};
  for (const Measure& measure : measures) {
    const Summary ours = Summarize(measure.values[0]);
    for (int floor = 1; floor <= 2; ++floor) {
      std::vector<double> ratios;
      for (std::size_t i = 0; i < measure.values[0].size(); ++i)
        ratios.push_back(measure.values[0][i] / measure.values[floor][i]);
      const Summary base = Summarize(measure.values[floor]);
      const Summary ratio = Summarize(ratios);
      const int decimals = measure.unit == std::string("ms") ? 1 : 2;
      // Appended rather than "x" + ..., which GCC 12 wrongly warns about (-Wrestrict).
      std::string ratio_text = "x";
      ratio_text += MedianAndIqr(ratio, 2);
      WriteRow({bench::kSoundStartupOrder,
                std::string(floor == 1 ? measure.figure : "  the same") + ", vs " + floors[floor] +
                    " (" + std::to_string(ratio.count) + " rounds)",
                MedianAndIqr(ours, decimals, measure.unit),
                MedianAndIqr(base, decimals, measure.unit), ratio_text,
                floor == 1 ? "- (what sound adds)" : "<= x1.10",
                floor == 1             ? Verdict::kInfo
                : ratio.median <= 1.10 ? Verdict::kMet
                                       : Verdict::kMissed});
      const std::string stem = std::string("pw_") + measure.name;
      const std::string floor_stem = stem + "_floor_" + floor_names[floor];
      if (floor == 1) WriteFigure(bench::kSoundStartupOrder, stem, ours.median, measure.unit);
      WriteFigure(bench::kSoundStartupOrder, floor_stem, base.median, measure.unit);
      WriteFigure(bench::kSoundStartupOrder, floor_stem + "_ratio", ratio.median, "ratio");
      WriteFigure(bench::kSoundStartupOrder, floor_stem + "_ratio_p25", ratio.p25, "ratio");
      WriteFigure(bench::kSoundStartupOrder, floor_stem + "_ratio_p75", ratio.p75, "ratio");
    }
  }
}

// The wait before Start: windows without the game and with a fresh game, in turn, three each.
void Waits(bench::ScreenWatch& screen, const bench::Picture& picture,
           const harness::SoundServer& sound, double wait_s,
           const std::function<harness::ChildOptions(const std::string&)>& client) {
  constexpr int kWindows = 3;
  std::vector<double> without, with, differences, switches;
  int suspended = 0, suspended_without = 0;
  for (int window = 0; window < kWindows; ++window) {
    WaitForSuspendedSink(sound, 10);
    SleepMs(1000);
    const Waiting no_game = MeasureWaiting(sound, -1, wait_s);
    bench::Started game = bench::StartAndWaitForFrame(screen, {"the game", {MARROWTIDE_EXECUTABLE}},
                                                      picture, client("game.log"));
    SleepMs(1000);
    const Waiting with_game = MeasureWaiting(sound, game.child->Pid(), wait_s);
    game.child->Stop(kStopGrace);
    without.push_back(no_game.server_cpu_ms);
    with.push_back(with_game.server_cpu_ms);
    differences.push_back(with_game.server_cpu_ms - no_game.server_cpu_ms);
    switches.push_back((with_game.game.total.wakeups + with_game.game.total.preempted) /
                       with_game.game.seconds);
    suspended += with_game.sink_state == "SUSPENDED";
    suspended_without += no_game.sink_state == "SUSPENDED";
    std::fprintf(stderr, "waiting before Start on PipeWire, %.1f s, the game's threads:\n%s",
                 with_game.game.seconds, with_game.game.detail.c_str());
  }
  const Summary w = Summarize(with), n = Summarize(without), d = Summarize(differences);
  const Summary sw = Summarize(switches);
  const std::string windows = std::to_string(kWindows) + "+" + std::to_string(kWindows);
  WriteRow({bench::kSoundIdleOrder,
            "waiting before Start: server CPU per " + Format(wait_s, 0, "s") + " (" + windows +
                " windows, alternated)",
            Format(w.median, 1, "ms") + " (" + Format(w.min, 1) + " to " + Format(w.max, 1) + ")",
            Format(n.median, 1, "ms") + " no game (" + Format(n.min, 1) + " to " +
                Format(n.max, 1) + ")",
            Format(d.median, 1, "ms") + " (" + Format(d.min, 1) + " to " + Format(d.max, 1) + ")",
            "within 20 ms", std::abs(d.median) <= 20 ? Verdict::kMet : Verdict::kMissed});
  WriteRow(
      {bench::kSoundIdleOrder, "  our context switches (all threads)",
       Format(sw.median, 1, "/s") + " (" + Format(sw.min, 1) + " to " + Format(sw.max, 1) + ")",
       "-", "-", "<= 5 /s", sw.max <= 5 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kSoundIdleOrder, "  windows that ended with the sink suspended",
            std::to_string(suspended) + " of " + std::to_string(kWindows),
            std::to_string(suspended_without) + " of " + std::to_string(kWindows) + " no game", "-",
            "all", suspended == kWindows ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_ms", w.median, "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_no_game_ms", n.median, "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_server_cpu_difference_ms", d.median, "ms", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_context_switches_per_s", sw.median, "/s", 1);
  WriteFigure(bench::kSoundIdleOrder, "pw_waiting_wait_s", wait_s, "s", 1);
}

// Polls `changed` until it holds; the milliseconds since `since`, or -1 after `give_up_ns`.
double MsUntil(const std::function<bool()>& changed, std::int64_t since, std::int64_t give_up_ns) {
  while (!changed()) {
    if (NowNs() > give_up_ns) return -1;
  }
  return (NowNs() - since) / 1e6;
}

// The minimal Qt widget's window, started for the photon rows.
struct ClickFloor {
  std::unique_ptr<harness::ChildProcess> child;
  XWindow window = 0;
  int x = 0, y = 0;  // its centre on the screen
};

ClickFloor StartClickFloor(bench::ScreenWatch& screen, const std::string& mode,
                           const harness::ChildOptions& options) {
  screen.Drain();
  ClickFloor floor;
  std::vector<std::string> argv = {MARROWTIDE_FLOOR_CLICK_WIDGET};
  if (!mode.empty()) argv.push_back(mode);
  floor.child = std::make_unique<harness::ChildProcess>(argv, options);
  floor.window = screen.WaitForMap(kClickFloorWidth, kClickFloorHeight, NowNs() + 10 * kSecond);
  if (floor.window == 0) throw std::runtime_error("the click floor showed no window");
  screen.Origin(floor.window, &floor.x, &floor.y);
  floor.x += kClickFloorWidth / 2;
  floor.y += kClickFloorHeight / 2;
  // Until its first paint, the widget's pixel is whatever the server left there.
  SleepMs(300);
  return floor;
}

// Click to photon: the game's target clicked and the widget clicked in turn, `pairs` each,
// from the press to the clicked box changing on the screen.
void ClickToPhoton(bench::ScreenWatch& screen, GameShooter& game, int pairs,
                   const harness::ChildOptions& floor_options) {
  ClickFloor floor = StartClickFloor(screen, "", floor_options);
  // A box of a target's size from the widget's middle, read back as the game's target box is,
  // so that each look costs both sides the same.
  const auto floor_box = [&] {
    return screen.Strip(floor.window, (kClickFloorWidth - kTargetWidth) / 2,
                        (kClickFloorHeight - kTargetHeight) / 2, kTargetWidth, kTargetHeight);
  };
  std::vector<double> ours, base;
  int missed = 0;
  while (static_cast<int>(base.size()) < pairs) {
    const int target = game.UpTarget();
    if (target < 0) {
      SleepMs(20);
      continue;
    }
    int x = 0, y = 0;
    game.Centre(target, &x, &y);
    const std::int64_t clicked = screen.Click(x, y);
    const double game_ms = MsUntil([&] { return game.Down(target); }, clicked, clicked + kSecond);
    SleepMs(100);
    const auto before = floor_box();
    const std::int64_t floor_clicked = screen.Click(floor.x, floor.y);
    const double floor_ms =
        MsUntil([&] { return floor_box() != before; }, floor_clicked, floor_clicked + kSecond);
    SleepMs(100);
    // A target a tick took down at once, or a click that came too late, counts nothing.
    if (game_ms < 0 || floor_ms < 0) {
      ++missed;
      continue;
    }
    ours.push_back(game_ms);
    base.push_back(floor_ms);
  }
  floor.child->Stop(kStopGrace);
  std::vector<double> differences;
  for (std::size_t i = 0; i < ours.size(); ++i) differences.push_back(ours[i] - base[i]);
  const Summary o = Summarize(ours), f = Summarize(base), d = Summarize(differences);
  WriteRow({bench::kClickToPhotonOrder,
            "click -> photon, vs minimal Qt widget (" + std::to_string(d.count) + " pairs)",
            MedianAndIqr(o, 2, "ms"), MedianAndIqr(f, 2, "ms"), MedianAndIqr(d, 2, "ms"),
            "<= +0.5 ms", d.median <= 0.5 ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_ms", o.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_floor_ms", f.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_difference_ms", d.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_difference_p25_ms", d.p25, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_difference_p75_ms", d.p75, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "click_to_photon_missed", missed, "clicks", 0);
}

// `options` with the timer start probe preloaded, noting into `log` (emptied first).
harness::ChildOptions WithTimerStartProbe(harness::ChildOptions options, const std::string& log) {
  std::filesystem::remove(log);
  options.environment["LD_PRELOAD"] = MARROWTIDE_TIMER_START_PROBE;
  options.environment["MARROWTIDE_TIMER_START_LOG"] = log;
  return options;
}

// When the program whose probe notes into `log` started its first timer of `interval_ms`,
// waiting for it until `give_up_ns`; throws when it has not.
std::int64_t TimerStarted(const std::string& log, int interval_ms, std::int64_t give_up_ns) {
  for (;;) {
    std::ifstream notes(log);
    int interval = 0;
    long long at_ns = 0;
    while (notes >> interval >> at_ns) {
      if (interval == interval_ms) return at_ns;
    }
    if (NowNs() > give_up_ns) {
      throw std::runtime_error("no timer of " + std::to_string(interval_ms) +
                               " ms was started (probe notes: " + log + ")");
    }
    SleepMs(2);
  }
}

// Tick to photon: from when a tick is due (its timer's start, plus whole periods) to its
// change on the screen, or -1 when nothing changed within 200 ms (a tick that showed a target
// that was up and hid one that was down).
double TickDelay(std::int64_t due, const std::function<std::vector<unsigned long>()>& look) {
  while (NowNs() < due - 20 * kMs) SleepMs(5);
  const auto before = look();
  return MsUntil([&] { return look() != before; }, due, due + 200 * kMs);
}

// Tick to photon, `pairs` pairs: the game's ticks and the minimal widget's taken in turn, the
// widget ticking half a period after the game, so that each pair sees the same machine. Each
// side's ticks are due from when its timer started (the probe's note), and each side is looked
// at the same way, five rows of a target's width read back from its window, so that reading
// the screen costs both the same. `game_timer` is when the game's timer started, `game_press`
// the press on Start that started it.
void TickToPhoton(bench::ScreenWatch& screen, GameShooter& game, std::int64_t game_press,
                  std::int64_t game_timer, int pairs, const harness::ChildOptions& floor_options,
                  const std::string& floor_timer_log) {
  constexpr std::int64_t kPeriod = 500 * kMs;
  ClickFloor floor = StartClickFloor(screen, "tick", floor_options);
  const auto floor_rows = [&] {
    std::vector<unsigned long> rows;
    for (int row = 0; row < 5; ++row) {
      const auto strip = screen.Strip(floor.window, (kClickFloorWidth - kTargetWidth) / 2,
                                      10 + row * 12, kTargetWidth, 1);
      rows.insert(rows.end(), strip.begin(), strip.end());
    }
    return rows;
  };
  // The widget's click half a period from the game's next tick.
  const std::int64_t phase = (NowNs() - game_timer) % kPeriod;
  SleepMs(static_cast<double>((kPeriod + kPeriod / 2 - phase) % kPeriod) / kMs);
  // Its Start button lies along the bottom, below the rows read.
  const std::int64_t floor_press = screen.Click(floor.x, floor.y + kClickFloorHeight / 2 - 12);
  const std::int64_t floor_timer = TimerStarted(floor_timer_log, 500, floor_press + kSecond);
  std::fprintf(stderr,
               "tick to photon: Start press to timer started, game %.2f ms, floor %.2f ms\n",
               (game_timer - game_press) / 1e6, (floor_timer - floor_press) / 1e6);
  std::int64_t game_tick = (NowNs() - game_timer) / kPeriod + 1;
  std::vector<double> ours, base, differences;
  // Ticks that change nothing on the game's side are common once most targets are up.
  for (int floor_tick = 1; static_cast<int>(differences.size()) < pairs && floor_tick <= 8 * pairs;
       ++floor_tick, ++game_tick) {
    const double game_ms =
        TickDelay(game_timer + game_tick * kPeriod, [&] { return game.TargetRows(); });
    const double floor_ms = TickDelay(floor_timer + floor_tick * kPeriod, floor_rows);
    if (game_ms < 0 || floor_ms < 0) continue;
    ours.push_back(game_ms);
    base.push_back(floor_ms);
    differences.push_back(game_ms - floor_ms);
  }
  floor.child->Stop(kStopGrace);
  const Summary o = Summarize(ours), f = Summarize(base), d = Summarize(differences);
  WriteRow({bench::kClickToPhotonOrder,
            "tick -> photon, vs minimal Qt widget (" + std::to_string(d.count) + " pairs)",
            MedianAndIqr(o, 2, "ms"), MedianAndIqr(f, 2, "ms"), MedianAndIqr(d, 2, "ms"),
            "<= +0.5 ms", d.median <= 0.5 ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(bench::kClickToPhotonOrder, "tick_to_photon_ms", o.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_to_photon_floor_ms", f.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_to_photon_difference_ms", d.median, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_to_photon_difference_p25_ms", d.p25, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_to_photon_difference_p75_ms", d.p75, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_start_press_to_timer_ms",
              (game_timer - game_press) / 1e6, "ms");
  WriteFigure(bench::kClickToPhotonOrder, "tick_start_press_to_timer_floor_ms",
              (floor_timer - floor_press) / 1e6, "ms");
}

// Whether MARROWTIDE_BENCH_PARTS (a list such as "hits,intact") names `part`; all are wanted
// where it is unset: startup, waiting, photon, hits, playing, peers, intact, pulse, alsa,
// pulsed, pulsed-load.
bool Wanted(const std::string& part) {
  const char* parts = std::getenv("MARROWTIDE_BENCH_PARTS");
  if (parts == nullptr || *parts == '\0') return true;
  return ("," + std::string(parts) + ",").find("," + part + ",") != std::string::npos;
}

// A floor program to start: its command line and options.
struct FloorAt {
  std::vector<std::string> argv;
  harness::ChildOptions options;
};

// The native client's window, started and found.
struct RunningFloor {
  std::unique_ptr<harness::ChildProcess> child;
  XWindow window = 0;
};

RunningFloor StartFloor(bench::ScreenWatch& screen, const FloorAt& floor) {
  screen.Drain();
  RunningFloor running;
  running.child = std::make_unique<harness::ChildProcess>(floor.argv, floor.options);
  running.window = screen.WaitForMap(kFloorWidth, kFloorHeight, NowNs() + 10 * kSecond);
  if (running.window == 0)
    throw std::runtime_error("the " + floor.argv.back() + " floor showed no window");
  return running;
}

// Warm and cold hits of `game` against the native client at the same period (`quantum`, in
// frames); `after_warm` runs once the warm hits are done. Writes their rows.
void HitsAt(bench::ScreenWatch& screen, bench::SinkTimeline& recorder,
            const harness::SoundServer& sound, GameShooter& game, const FloorAt& warm_floor,
            const FloorAt& cold_floor, const std::string& quantum, int hits, double silence_s,
            const std::function<void()>& after_warm) {
  Hits warm_game, warm_floor_hits, cold_game, cold_floor_hits;
  std::uint32_t heard_quantum = 0;
  {
    RunningFloor floor = StartFloor(screen, warm_floor);
    FloorShooter floor_shooter(screen, floor.window);
    recorder.ResetLargestBuffer();
    WarmHits(game, floor_shooter, recorder, screen, hits, warm_game, warm_floor_hits);
    heard_quantum = recorder.LargestBufferFrames();
    after_warm();
    floor.child->Stop(kStopGrace);
  }
  {
    RunningFloor floor = StartFloor(screen, cold_floor);
    FloorShooter floor_shooter(screen, floor.window);
    ColdHits(game, floor_shooter, recorder, screen, sound, hits, silence_s, cold_game,
             cold_floor_hits);
    floor.child->Stop(kStopGrace);
  }
  const std::string stem = "pw_" + quantum + "_";
  WriteHitRows(bench::kSoundHitOrder, stem + "warm_hit",
               "warm hit at " + quantum + ": click -> first loud sample at the sink, vs native",
               warm_game, warm_floor_hits);
  WriteHitRows(bench::kSoundHitOrder, stem + "cold_hit",
               "  cold hit at " + quantum + ", after " + Format(silence_s, 0, "s") +
                   " of silence, vs native",
               cold_game, cold_floor_hits);
  WriteRow({bench::kSoundHitOrder, "  cold hits that found the sink suspended",
            std::to_string(cold_game.sink_suspended) + " of " +
                std::to_string(cold_game.latency_ms.size()),
            std::to_string(cold_floor_hits.sink_suspended) + " of " +
                std::to_string(cold_floor_hits.latency_ms.size()),
            "-", "all", Verdict::kInfo});
  WriteFigure(bench::kSoundHitOrder, stem + "cold_hit_sink_suspended", cold_game.sink_suspended,
              "hits", 0);
  WriteFigure(bench::kSoundHitOrder, stem + "cold_hit_floor_sink_suspended",
              cold_floor_hits.sink_suspended, "hits", 0);
  WriteFigure(bench::kSoundHitOrder, stem + "hit_quantum_frames", heard_quantum, "frames", 0);
}

// Warm hits of the game through its PulseAudio output against the native PipeWire client at
// 256, the graph's default period; writes their row.
void PulseHits(bench::ScreenWatch& screen, bench::SinkTimeline& recorder, GameShooter& game,
               const FloorAt& warm_floor, int hits) {
  Hits game_hits, floor_hits;
  RunningFloor floor = StartFloor(screen, warm_floor);
  FloorShooter floor_shooter(screen, floor.window);
  recorder.ResetLargestBuffer();
  WarmHits(game, floor_shooter, recorder, screen, hits, game_hits, floor_hits);
  const std::uint32_t quantum = recorder.LargestBufferFrames();
  floor.child->Stop(kStopGrace);
  WriteHitRows(bench::kSoundHitOrder, "pulse_warm_hit",
               "warm hit through PulseAudio (pipewire-pulse), vs native PipeWire at 256", game_hits,
               floor_hits);
  WriteFigure(bench::kSoundHitOrder, "pulse_hit_quantum_frames", quantum, "frames", 0);
}

// CPU of the game and of the sound server while someone plays (a press in the window every
// second, on the background) and once nobody has pressed for a while, each over `seconds`.
void PlayingCpu(bench::ScreenWatch& screen, const harness::SoundServer& sound, GameShooter& game,
                pid_t game_pid, double seconds) {
  const std::vector<pid_t> server_pids = ServerPids(sound);
  struct Reading {
    double game_percent = 0, server_percent = 0;
  };
  const auto measure = [&](bool playing) {
    const auto game_before = bench::ThreadsOf(game_pid);
    const auto server_before = bench::ThreadsOf(server_pids);
    const std::int64_t t0 = NowNs();
    int x = 0, y = 0;
    game.Background(&x, &y);
    while (NowNs() - t0 < static_cast<std::int64_t>(seconds * kSecond)) {
      if (playing) screen.Click(x, y);
      SleepMs(1000);
    }
    const double waited = (NowNs() - t0) / 1e9;
    Reading reading;
    const bench::Usage used =
        bench::Difference(game_pid, game_before, bench::ThreadsOf(game_pid), waited);
    reading.game_percent = bench::PercentOfCore(used.total, used.seconds);
    reading.server_percent =
        bench::CpuNsBetween(server_before, bench::ThreadsOf(server_pids)) / 1e7 / waited;
    return reading;
  };
  const Reading playing = measure(true);
  SleepMs(kNobodyPlaysMs);
  const Reading nobody = measure(false);
  const auto cell = [](const Reading& r) {
    return Format(r.game_percent, 2, "%") + " + server " + Format(r.server_percent, 2, "%");
  };
  WriteRow({bench::kRunningOrder, "CPU while playing (a press a second), game + server",
            cell(playing), "-", "-", "- (the stream runs)", Verdict::kInfo});
  WriteRow({bench::kRunningOrder, "  the same once nobody has pressed for 5 s", cell(nobody), "-",
            "-", "as before Start", Verdict::kInfo});
  WriteFigure(bench::kRunningOrder, "pw_playing_cpu_game_percent", playing.game_percent, "%", 3);
  WriteFigure(bench::kRunningOrder, "pw_playing_cpu_server_percent", playing.server_percent, "%",
              3);
  WriteFigure(bench::kRunningOrder, "pw_nobody_playing_cpu_game_percent", nobody.game_percent, "%",
              3);
  WriteFigure(bench::kRunningOrder, "pw_nobody_playing_cpu_server_percent", nobody.server_percent,
              "%", 3);
}

// Samples heard in the half second from a shot's first loud sample: the shot and the silence
// after it.
constexpr std::size_t kHeardFrames = 24000;

// Clicks `shooter` until it sounds, and returns what the sink heard from the first loud sample
// on; empty when nothing sounded within 30 s. A sound the capture did not hear whole (it missed
// a cycle of the graph) is not the player's fault: it is counted in `unheard` and the shot
// made again.
std::vector<float> HeardShot(Shooter& shooter, bench::SinkTimeline& recorder,
                             bench::ScreenWatch& screen, int* unheard = nullptr) {
  const std::int64_t give_up = NowNs() + 30 * kSecond;
  int x = 0, y = 0;
  while (WaitForAim(shooter, give_up, &x, &y)) {
    recorder.WaitForQuiet(200 * kMs, NowNs() + 5 * kSecond);
    const std::int64_t clicked = screen.Click(x, y);
    const auto loud = recorder.FirstLoudSampleSince(clicked, clicked + 2 * kSecond);
    if (!loud) continue;
    std::vector<float> heard = recorder.Samples(loud->frame, kHeardFrames, NowNs() + 5 * kSecond);
    if (!recorder.MissedCyclesWithin(loud->frame, kHeardFrames)) return heard;
    if (unheard != nullptr) ++*unheard;
  }
  return {};
}

// Keeps `samples` in a file of raw floats, for a look at what was heard.
void WriteSamples(const std::string& path, const std::vector<float>& samples) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

// Whether `heard` is `reference` to within float rounding: no period lost, none repeated, no gap.
// Where it is not, says where on standard error, as `what`.
bool SameSound(const std::vector<float>& heard, const std::vector<float>& reference,
               const char* what) {
  if (heard.size() != reference.size() || heard.empty()) {
    std::fprintf(stderr, "%s: %zu frames heard, not %zu\n", what, heard.size(), reference.size());
    return false;
  }
  for (std::size_t i = 0; i < heard.size(); ++i) {
    if (std::fabs(heard[i] - reference[i]) > 1e-4f) {
      std::fprintf(stderr, "%s: frame %zu heard %.5f, the first one %.5f\n", what, i, heard[i],
                   reference[i]);
      return false;
    }
  }
  return true;
}

// Shots of `game` and sounds of `floor` in turn, `shots` each, under a build's load (in
// `dir`/`stem`load), each judged by its `whole`; a game shot not whole is kept as
// `stem`game-shot-N.f32; sounds made again because the capture missed a cycle in them are
// counted in `unheard`. The counts heard whole, the game's and the floor's.
std::pair<int, int> ShotsUnderLoad(
    bench::ScreenWatch& screen, bench::SinkTimeline& recorder, Shooter& game, Shooter& floor,
    const std::string& dir, const std::string& stem, int shots,
    const std::function<bool(const std::vector<float>&)>& game_whole,
    const std::function<bool(const std::vector<float>&)>& floor_whole, int* unheard) {
  int game_intact = 0, floor_intact = 0;
  std::filesystem::create_directories(dir + "/" + stem + "load");
  const bench::BuildLoad load(dir + "/" + stem + "load", dir + "/" + stem + "load.log");
  // Every core busy before the first shot.
  SleepMs(3000);
  for (int shot = 0; shot < shots; ++shot) {
    const std::vector<float> heard = HeardShot(game, recorder, screen, unheard);
    const bool whole = game_whole(heard);
    if (!whole)
      WriteSamples(dir + "/" + stem + "game-shot-" + std::to_string(shot) + ".f32", heard);
    game_intact += whole;
    floor_intact += floor_whole(HeardShot(floor, recorder, screen, unheard));
  }
  return {game_intact, floor_intact};
}

// The row of the shots heard whole under load, against `floor`'s sounds.
void WriteIntactRow(const std::string& what, const std::string& floor, int game_intact,
                    int floor_intact, int shots) {
  WriteRow({bench::kSoundHitOrder,
            what + " under make -j" + std::to_string(std::thread::hardware_concurrency()) +
                ", vs " + floor,
            std::to_string(game_intact) + " of " + std::to_string(shots),
            std::to_string(floor_intact) + " of " + std::to_string(shots), "-",
            ">= " + std::to_string(shots - shots / 200) + " of " + std::to_string(shots),
            game_intact >= shots - shots / 200 ? Verdict::kMet : Verdict::kMissed});
}

// The shot whole under a build's load: the game's shots and `floor_label`'s sounds in turn,
// each compared with its first one, heard before the load started. Its row says `what` (as
// "shot whole at 64"), its figures are named from `stem` (as "pw_64").
void IntactUnderLoad(bench::ScreenWatch& screen, bench::SinkTimeline& recorder, GameShooter& game,
                     const FloorAt& floor_at, const std::string& dir, int shots,
                     const std::string& what, const std::string& floor_label,
                     const std::string& stem) {
  RunningFloor floor = StartFloor(screen, floor_at);
  FloorShooter floor_shooter(screen, floor.window);
  // Each warm: the first shot after a pause is compared with the next, not kept.
  const std::vector<float> game_after_pause = HeardShot(game, recorder, screen);
  const std::vector<float> game_reference = HeardShot(game, recorder, screen);
  const bool after_pause_whole =
      SameSound(game_after_pause, game_reference, "game shot after a pause");
  const std::vector<float> floor_reference = HeardShot(floor_shooter, recorder, screen);
  WriteSamples(dir + "/game-reference.f32", game_reference);
  int unheard = 0;
  const auto [game_intact, floor_intact] = ShotsUnderLoad(
      screen, recorder, game, floor_shooter, dir, "", shots,
      [&](const std::vector<float>& heard) {
        return SameSound(heard, game_reference, "game shot");
      },
      [&](const std::vector<float>& heard) {
        return SameSound(heard, floor_reference, "floor burst");
      },
      &unheard);
  floor.child->Stop(kStopGrace);
  WriteIntactRow(what, floor_label, game_intact, floor_intact, shots);
  WriteFigure(bench::kSoundHitOrder, stem + "_shots_intact_under_load", game_intact, "shots", 0);
  WriteFigure(bench::kSoundHitOrder, stem + "_floor_bursts_intact_under_load", floor_intact,
              "bursts", 0);
  WriteRow({bench::kSoundHitOrder, "  sounds made again: the capture missed a cycle in them",
            std::to_string(unheard), "-", "-", "-", Verdict::kInfo});
  WriteFigure(bench::kSoundHitOrder, stem + "_shots_under_load", shots, "shots", 0);
  WriteFigure(bench::kSoundHitOrder, stem + "_sounds_unheard_under_load", unheard, "sounds", 0);
  WriteFigure(bench::kSoundHitOrder, stem + "_shot_after_pause_whole",
              after_pause_whole ? "yes" : "no", "-");
}

// A program a player would otherwise run, clicked as the floor is; its sound may come seconds
// after the click.
class PeerShooter : public FloorShooter {
 public:
  using FloorShooter::FloorShooter;
  const char* Label() const override { return "peer"; }
  std::int64_t HeardWithinNs() const override { return 5 * kSecond; }
};

// The rest of the first line of `log` that starts with `prefix`, waiting up to 5 s for it;
// "?" when none came.
std::string LogLine(const std::string& log, const std::string& prefix) {
  const std::int64_t give_up = NowNs() + 5 * kSecond;
  do {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    SleepMs(20);
  } while (NowNs() < give_up);
  return "?";
}

// Warm hits of `game` against `peer`, the two clicked in turn; an info row that says what the
// peer's log says after `says`.
void PeerHits(bench::ScreenWatch& screen, bench::SinkTimeline& recorder, GameShooter& game,
              const FloorAt& peer, const std::string& says, int hits, const std::string& what,
              const std::string& name) {
  Hits game_hits, peer_hits;
  RunningFloor running = StartFloor(screen, peer);
  PeerShooter shooter(screen, running.window);
  const std::string said = LogLine(peer.options.output_file, says);
  WarmHits(game, shooter, recorder, screen, hits, game_hits, peer_hits);
  running.child->Stop(kStopGrace);
  WriteHitRows(bench::kSoundHitOrder, name, what + " (" + said + "): game, peer, game - peer",
               game_hits, peer_hits, "- (what a player would otherwise run)");
}

// The programs a player would otherwise run, each clicked in turn with the game on the server
// `client` plays on (`where`): an SDL2 game with a buffer of 1024 samples, on the driver SDL
// picks, and a PulseAudio client with the server's default buffer attributes.
void PeerRows(bench::ScreenWatch& screen, bench::SinkTimeline& recorder, GameShooter& game,
              const std::function<harness::ChildOptions(const std::string&)>& client, int hits,
              const std::string& where, const std::string& stem) {
  PeerHits(screen, recorder, game, {{MARROWTIDE_PEER_SDL_WINDOW}, client("peer_sdl.log")},
           "audio driver: ", hits, "  peer " + where + ": an SDL2 game, 1024 samples",
           stem + "_peer_sdl_warm_hit");
  PeerHits(screen, recorder, game,
           {{MARROWTIDE_PEER_PULSE_WINDOW, "default"}, client("peer_pulse.log")}, "granted: ", hits,
           "  peer " + where + ": PulseAudio, default attributes",
           stem + "_peer_pulse_default_warm_hit");
}

// The game's PulseAudio output on PulseAudio's own daemon, as on a PulseAudio desktop (the game
// finds no PipeWire there, as SDL does not): its warm hits against the native PulseAudio
// client asking for the least latency, the peers beside it, and the shot under a build's load.
// Heard through PulseAudio's own capture of the sink's monitor (pulse_sink_recorder.h).
void PulseDaemonRows(bench::ScreenWatch& screen, const bench::Picture& picture,
                     const std::string& display, const std::string& dir, int hits, int shots) {
  harness::SoundServer daemon(harness::SoundServerKind::kPulseAudio,
                              {.suspend_timeout_seconds = 5});
  bench::PulseSinkRecorder recorder(daemon.ClientEnvironment().at("PULSE_SERVER"),
                                    harness::SoundServer::kSinkName, kLoud);
  const std::string logs = dir + "/pulsed";
  std::filesystem::create_directories(logs);
  const std::function<harness::ChildOptions(const std::string&)> client =
      [&](const std::string& log) {
        harness::ChildOptions options = ClientOptions(daemon, display, logs + "/" + log);
        options.environment["PIPEWIRE_REMOTE"] = "no-such-server";
        return options;
      };
  bench::Started game = bench::StartAndWaitForFrame(
      screen, {"the game on PulseAudio", {MARROWTIDE_EXECUTABLE}}, picture, client("game.log"));
  GameShooter shooter(screen, picture, game.window);
  shooter.ClickStart();
  const FloorAt floor{{MARROWTIDE_PEER_PULSE_WINDOW, "least"}, client("floor_least.log")};
  if (Wanted("pulsed")) {
    Hits game_hits, floor_hits;
    RunningFloor running = StartFloor(screen, floor);
    FloorShooter floor_shooter(screen, running.window);
    const std::string granted = LogLine(floor.options.output_file, "granted: ");
    WarmHits(shooter, floor_shooter, recorder, screen, hits, game_hits, floor_hits);
    running.child->Stop(kStopGrace);
    WriteHitRows(bench::kSoundHitOrder, "pulsed_warm_hit",
                 "warm hit on PulseAudio's own daemon, vs native PulseAudio at least latency (" +
                     granted + ")",
                 game_hits, floor_hits, "- (the least PulseAudio grants)");
    PeerRows(screen, recorder, shooter, client, hits, "on PulseAudio's daemon", "pulsed");
  }
  if (Wanted("pulsed-load")) {
    // Beside a client that leaves the sink at the latency the game asks for, not the least.
    IntactUnderLoad(screen, recorder, shooter,
                    {{MARROWTIDE_PEER_PULSE_WINDOW, "default"}, client("load_peer_pulse.log")},
                    logs, shots, "shot whole on PulseAudio's own daemon",
                    "default-attribute client", "pulsed");
  }
  game.child->Stop(kStopGrace);
}

// The game on its ALSA way (alsa_route.h) beside the SDL2 floor on the same device with the
// same buffer, both playing the shot: warm hits, then each's shot whole under a build's load,
// `shots` of each in turn. `game_options` and `floor_at` are made for the route.
void AlsaRows(bench::ScreenWatch& screen, bench::SinkTimeline& recorder,
              const harness::SoundServer& sound, const bench::Picture& picture,
              const harness::ChildOptions& game_options, const FloorAt& floor_at,
              const std::string& dir, int hits, int shots) {
  bench::Started game_up = bench::StartAndWaitForFrame(
      screen, {"the game on ALSA", {MARROWTIDE_EXECUTABLE}}, picture, game_options);
  GameShooter game(screen, picture, game_up.window);
  game.ClickStart();
  RunningFloor floor = StartFloor(screen, floor_at);
  FloorShooter floor_shooter(screen, floor.window);
  const std::vector<float> expected = ReadWavFile(MARROWTIDE_GUNSHOT, bench::kStreamRate);
  double lowest_whole = 1;
  const auto whole = [&](const std::vector<float>& heard) {
    const double match = bench::ShotMatch(heard, expected);
    if (match <= bench::kWholeShotMatch) return false;
    lowest_whole = std::min(lowest_whole, match);
    return true;
  };
  // Before load; each heard alone, so that the graph's period while it plays is its own.
  const auto reference = [&](Shooter& shooter, std::uint32_t* quantum) {
    recorder.ResetLargestBuffer();
    const bool heard_whole = whole(HeardShot(shooter, recorder, screen));
    *quantum = recorder.LargestBufferFrames();
    return heard_whole;
  };
  std::uint32_t game_quantum = 0, floor_quantum = 0;
  const bool game_whole = reference(game, &game_quantum);
  const bool floor_whole = reference(floor_shooter, &floor_quantum);
  // Both reach the sink through ALSA only, the server seeing the PulseAudio plugin's streams,
  // and with the same buffer.
  std::map<std::string, std::string> buffers = bench::PulseBuffers(sound);
  const std::string& game_buffer = buffers["ALSA plug-in [marrowtide]"];
  const std::string& floor_buffer = buffers["ALSA plug-in [marrowtide_floor_sdl_window]"];
  if (game_buffer.empty()) throw std::runtime_error("the game is not on its ALSA way");
  if (game_buffer != floor_buffer) {
    throw std::runtime_error("the SDL2 client's buffer (" + floor_buffer + ") is not the game's (" +
                             game_buffer + "); MARROWTIDE_BENCH_ALSA_FRAMES sets the client's");
  }
  Hits game_hits, floor_hits;
  WarmHits(game, floor_shooter, recorder, screen, hits, game_hits, floor_hits);
  WriteHitRows(bench::kSoundHitOrder, "alsa_warm_hit",
               "warm hit on ALSA (SDL, pipewire-pulse), vs SDL2 client, same buffer", game_hits,
               floor_hits);
  int unheard = 0;
  const auto [game_intact, floor_intact] = ShotsUnderLoad(
      screen, recorder, game, floor_shooter, dir, "alsa-", shots, whole, whole, &unheard);
  floor.child->Stop(kStopGrace);
  game_up.child->Stop(kStopGrace);
  WriteIntactRow("shot whole on ALSA", "SDL2 client", game_intact, floor_intact, shots);
  WriteRow({bench::kSoundHitOrder, "  ALSA plugin's buffer at pipewire-pulse, from SDL's",
            game_buffer, floor_buffer, "-", "-", Verdict::kInfo});
  WriteRow({bench::kSoundHitOrder, "  graph period while each plays on ALSA, before load",
            std::to_string(game_quantum) + " frames" + (game_whole ? "" : " (shot NOT whole)"),
            std::to_string(floor_quantum) + " frames" + (floor_whole ? "" : " (shot NOT whole)"),
            "-", "-", Verdict::kInfo});
  WriteFigure(bench::kSoundHitOrder, "alsa_shots_intact_under_load", game_intact, "shots", 0);
  WriteFigure(bench::kSoundHitOrder, "alsa_floor_shots_intact_under_load", floor_intact, "shots",
              0);
  WriteFigure(bench::kSoundHitOrder, "alsa_shots_under_load", shots, "shots", 0);
  WriteFigure(bench::kSoundHitOrder, "alsa_sounds_unheard_under_load", unheard, "sounds", 0);
  WriteFigure(bench::kSoundHitOrder, "alsa_lowest_whole_shot_match", lowest_whole, "correlation",
              3);
  WriteFigure(bench::kSoundHitOrder, "alsa_hit_quantum_frames", game_quantum, "frames", 0);
  WriteFigure(bench::kSoundHitOrder, "alsa_hit_floor_quantum_frames", floor_quantum, "frames", 0);
}

void Run(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
  const int hits = argc > 2 ? std::atoi(argv[2]) : 30;
  const double wait_s = argc > 3 ? std::atof(argv[3]) : 10.0;
  const double silence_s = argc > 4 ? std::atof(argv[4]) : 6.0;
  const int shots = argc > 5 ? std::atoi(argv[5]) : 200;

  // The programs' logs: where MARROWTIDE_BENCH_LOG_DIR says, kept; else a folder of our own.
  harness::TempDirectory work;
  const char* log_dir = std::getenv("MARROWTIDE_BENCH_LOG_DIR");
  const std::string dir = log_dir != nullptr && *log_dir != '\0' ? log_dir : work.Path();
  std::filesystem::create_directories(dir + "/openbox-config");
  harness::VirtualServer x_server(1024, 768, dir + "/xvfb.log");
  x_server.StartWindowManager(dir + "/openbox-config", dir + "/openbox.log");
  bench::ScreenWatch screen(x_server.Name());
  const bench::Picture picture = bench::DecodePicture(MARROWTIDE_BACKGROUND);
  // Idle sinks suspend after Debian's 5 s, as on a player's desktop.
  harness::SoundServer sound(harness::SoundServerKind::kPipeWire, {.suspend_timeout_seconds = 5});
  // The recorder, made in this process, listens on the same server.
  sound.ApplyToThisProcess();
  const std::function<harness::ChildOptions(const std::string&)> client =
      [&](const std::string& log) {
        return ClientOptions(sound, x_server.Name(), dir + "/" + log);
      };

  if (Wanted("startup")) StartUps(screen, picture, rounds, client);
  if (Wanted("waiting")) Waits(screen, picture, sound, wait_s, client);

  // Running at the fastest pace: the slider to its left end (Home) and Start, as a player
  // would, the pointer then away from the window so no hover repaints count.
  const std::string game_timer_log = dir + "/game-timers.txt";
  bench::Started game_up =
      bench::StartAndWaitForFrame(screen, {"the game", {MARROWTIDE_EXECUTABLE}}, picture,
                                  WithTimerStartProbe(client("game.log"), game_timer_log));
  const pid_t game_pid = game_up.child->Pid();
  int x = 0, y = 0;
  screen.Origin(game_up.window, &x, &y);
  const std::string tool_log = dir + "/xdotool.log";
  RunTool({"xdotool", "mousemove", std::to_string(x + kSliderX), std::to_string(y + kSliderY),
           "click", "1"},
          x_server.Name(), tool_log);
  SleepMs(100);
  const auto left_end_before = screen.Strip(game_up.window, 80, 290, 30, 20);
  RunTool({"xdotool", "key", "Home"}, x_server.Name(), tool_log);
  SleepMs(100);
  const bool slider_moved = screen.Strip(game_up.window, 80, 290, 30, 20) != left_end_before;
  GameShooter game_shooter(screen, picture, game_up.window);
  const std::int64_t game_press = game_shooter.ClickStart();
  const std::int64_t game_timer = TimerStarted(game_timer_log, 500, game_press + kSecond);
  RunTool({"xdotool", "mousemove", "1000", "760"}, x_server.Name(), tool_log);
  // The first ticks also prepare each target's masked picture the first time it comes up; and
  // the game keeps its stream running until nobody has pressed for 5 s.
  SleepMs(kNobodyPlaysMs);
  const auto running_before = bench::ThreadsOf(game_pid);
  const std::int64_t r0 = NowNs();
  SleepMs(wait_s * 1000);
  const double ran = (NowNs() - r0) / 1e9;
  const bench::Usage running =
      bench::Difference(game_pid, running_before, bench::ThreadsOf(game_pid), ran);
  const double running_percent = bench::PercentOfCore(running.total, running.seconds);
  const double ticks = running.seconds / 0.5;
  const double per_tick_us = running.total.cpu_ns / 1e3 / ticks;
  WriteRow({bench::kRunningOrder,
            std::string("running at 500 ms, nobody playing: CPU, whole process") +
                (slider_moved ? "" : " (slider NOT moved)"),
            Format(bench::MsPerMinute(running.total, running.seconds), 1, "ms/min") + " = " +
                Format(running_percent, 3, "%"),
            "-", "-", "< 0.1% of a core",
            running_percent < 0.1 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kRunningOrder, "  CPU per tick (whole process, over the ticks)",
            Format(per_tick_us, 0, "us"), "-", "-", "-", Verdict::kInfo});
  WriteFigure(bench::kRunningOrder, "pw_running_cpu_core_percent", running_percent, "%", 4);
  WriteFigure(bench::kRunningOrder, "pw_running_cpu_per_tick_us", per_tick_us, "us", 0);
  WriteFigure(bench::kRunningOrder, "pw_running_slider_moved", slider_moved ? "yes" : "no", "-");
  std::fprintf(stderr, "the game running at 500 ms, %.1f s:\n%s", running.seconds,
               running.detail.c_str());

  const std::string floor_timer_log = dir + "/floor-timers.txt";
  if (Wanted("photon")) {
    TickToPhoton(screen, game_shooter, game_press, game_timer, 20,
                 WithTimerStartProbe(client("floor_click.log"), floor_timer_log), floor_timer_log);
    ClickToPhoton(screen, game_shooter, hits, client("floor_click.log"));
  }

  // Hits: the game running beside the floor, both heard at the sink's monitor, at the period the
  // game asks for and at the one a user may set instead.
  bench::SinkRecorder recorder("auto_null", kLoud);
  WaitForRecorderLink(sound);
  const auto floor_at = [&](const char* mode, const char* latency) {
    harness::ChildOptions options = client(std::string("floor_sound_") + mode + ".log");
    options.environment["PIPEWIRE_LATENCY"] = latency;
    return FloorAt{{MARROWTIDE_FLOOR_SOUND_WINDOW, mode}, options};
  };
  double per_hit_us = 0;
  if (Wanted("hits")) {
    const auto hits_before = bench::ThreadsOf(game_pid);
    const std::int64_t h0 = NowNs();
    HitsAt(screen, recorder, sound, game_shooter, floor_at("warm", "64/48000"),
           floor_at("cold", "64/48000"), "64", hits, silence_s, [&] {
             const double shot_for = (NowNs() - h0) / 1e9;
             const bench::Usage shooting =
                 bench::Difference(game_pid, hits_before, bench::ThreadsOf(game_pid), shot_for);
             // What the hits cost above running: the rest of the time ran as the running row
             // did.
             per_hit_us =
                 (shooting.total.cpu_ns - running.total.cpu_ns / running.seconds * shot_for) / 1e3 /
                 (hits + 1);
           });
  }
  if (Wanted("playing")) PlayingCpu(screen, sound, game_shooter, game_pid, wait_s);
  if (Wanted("peers")) {
    PeerRows(screen, recorder, game_shooter, client, hits, "on PipeWire", "pw");
  }
  if (Wanted("intact")) {
    IntactUnderLoad(screen, recorder, game_shooter, floor_at("warm", "64/48000"), dir, shots,
                    "shot whole at 64", "native burst", "pw_64");
  }
  game_up.child->Stop(kStopGrace);
  WriteRow({bench::kRunningOrder, "  CPU per warm hit (click, sound, repaint), above running",
            Format(per_hit_us, 0, "us"), "-", "-", "-", Verdict::kInfo});
  WriteFigure(bench::kRunningOrder, "pw_cpu_per_hit_us", per_hit_us, "us", 0);

  // The game started again with one variable of the user's set, Start pressed; `play` clicks
  // it.
  const auto game_with = [&](const std::string& name, const std::string& value,
                             const std::string& log,
                             const std::function<void(GameShooter&)>& play) {
    harness::ChildOptions options = client(log);
    options.environment[name] = value;
    bench::Started game = bench::StartAndWaitForFrame(
        screen, {"the game with " + name, {MARROWTIDE_EXECUTABLE}}, picture, options);
    GameShooter shooter(screen, picture, game.window);
    shooter.ClickStart();
    play(shooter);
    game.child->Stop(kStopGrace);
  };
  if (Wanted("pulse")) {
    // On pipewire-pulse, as where PipeWire's own library finds no server to ask.
    game_with("PIPEWIRE_REMOTE", "no-such-server", "game_pulse.log", [&](GameShooter& game) {
      PulseHits(screen, recorder, game, floor_at("warm", "256/48000"), hits);
    });
  }
  if (Wanted("alsa")) {
    const bench::AlsaRoute route(sound, dir);
    const auto on_alsa = [&](const std::string& log) {
      harness::ChildOptions options = client(log);
      route.ApplyTo(options);
      return options;
    };
    AlsaRows(screen, recorder, sound, picture, on_alsa("game_alsa.log"),
             {{MARROWTIDE_FLOOR_SDL_WINDOW, bench::AlsaFloorFrames(), MARROWTIDE_GUNSHOT},
              on_alsa("floor_sdl.log")},
             dir, hits, shots);
  }
  if (Wanted("hits")) {
    // At the graph's default period, as a user may set it.
    game_with("PIPEWIRE_LATENCY", "256/48000", "game_256.log", [&](GameShooter& game) {
      HitsAt(screen, recorder, sound, game, floor_at("warm", "256/48000"),
             floor_at("cold", "256/48000"), "256", hits, silence_s, [] {});
    });
  }
  if (Wanted("pulsed") || Wanted("pulsed-load")) {
    PulseDaemonRows(screen, picture, x_server.Name(), dir, hits, shots);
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
