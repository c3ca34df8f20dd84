// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Whole-process figures on a real X server (a private Xvfb): start-up to the first painted
// frame and resident memory at that moment, for the game and for the floor window, started
// alternately N times; then the CPU time and wake-ups of both processes over a fixed wait
// before Start, and of the game running at its fastest pace.
//
// The first painted frame is seen from outside: once the program's window is mapped, a few
// rows of it are read back from the server until they show the background picture.
//
// Usage: marrowtide_process_bench [RUNS [WAIT_SECONDS]]   (defaults 15 and 10)

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "first_frame.h"
#include "harness/child_process.h"
#include "harness/x_display.h"
#include "proc_usage.h"
#include "results.h"
#include "screen_watch.h"

namespace {

using bench::Format;
using bench::kBackgroundHeight;
using bench::kGameHeight;
using bench::kGameWidth;
using bench::MsPerMinute;
using bench::NowNs;
using bench::PercentOfCore;
using bench::PerSecond;
using bench::Program;
using bench::Ratio;
using bench::Started;
using bench::Summarize;
using bench::Usage;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

constexpr auto kStopGrace = std::chrono::seconds(2);
// Where clicks and keys go, in window coordinates (window/form1.txt).
constexpr int kStartX = 37, kStartY = 300;
constexpr int kSliderX = 200, kSliderY = 300;

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "marrowtide_process_bench: %s\n", why.c_str());
  std::exit(1);
}

// A child's options: `environment` added to ours, its output into `log`.
harness::ChildOptions Logging(const std::map<std::string, std::string>& environment,
                              const std::string& log) {
  harness::ChildOptions options;
  options.environment = environment;
  options.output_file = log;
  return options;
}

// Runs a short helper (xdotool) to its end.
void RunTool(const std::vector<std::string>& argv,
             const std::map<std::string, std::string>& environment, const std::string& log) {
  // Any exit code but 0 ends the whole benchmark, because the figures after a lost click or key
  // would describe another state of the game. The message uses argv[1], so callers pass at least
  // two elements.
  if (harness::Run(argv, Logging(environment, log), std::chrono::seconds(20)).exit_code != 0) {
    Fail(argv[0] + " " + argv[1] + " failed");
  }
}

// Writes one set of figures under names that differ only in `prefix`, so the sets for waiting,
// floor and running can be compared name by name. The core percentage gets four decimals because
// the running figure is judged against a limit of 0.1.
void WriteUsageFigures(int order, const std::string& prefix, const Usage& usage) {
  WriteFigure(order, prefix + "_cpu_ms_per_min", MsPerMinute(usage.total, usage.seconds), "ms/min");
  WriteFigure(order, prefix + "_cpu_core_percent", PercentOfCore(usage.total, usage.seconds), "%",
              4);
  WriteFigure(order, prefix + "_main_cpu_ms_per_min", MsPerMinute(usage.main, usage.seconds),
              "ms/min");
  WriteFigure(order, prefix + "_main_wakeups_per_s", PerSecond(usage.main, usage.seconds), "/s");
  WriteFigure(order, prefix + "_audio_cpu_ms_per_min", MsPerMinute(usage.audio, usage.seconds),
              "ms/min");
  WriteFigure(order, prefix + "_audio_wakeups_per_s", PerSecond(usage.audio, usage.seconds), "/s");
  WriteFigure(order, prefix + "_other_cpu_ms_per_min", MsPerMinute(usage.other, usage.seconds),
              "ms/min");
  WriteFigure(order, prefix + "_other_wakeups_per_s", PerSecond(usage.other, usage.seconds), "/s");
}

// Divides by the time that really passed, not by the time asked for, since a sleep may last
// longer. The clock starts after the first reading and is read again after the second.
Usage Measure(pid_t pid, double seconds) {
  const auto before = bench::ThreadsOf(pid);
  const std::int64_t t0 = NowNs();
  SleepMs(seconds * 1000);
  const auto after = bench::ThreadsOf(pid);
  return bench::Difference(pid, before, after, (NowNs() - t0) / 1e9);
}

void Run(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const double wait_s = argc > 2 ? std::atof(argv[2]) : 10.0;
  const std::string game_path = MARROWTIDE_EXECUTABLE;
  // Keeps the trailing slash, so file names can be appended directly. For a path without a slash,
  // npos + 1 wraps to 0 and the directory is empty, which means the current one.
  const std::string game_dir = game_path.substr(0, game_path.rfind('/') + 1);
  struct stat sound;
  // Checked before the work directory is made and the server started, so a missing file leaves
  // nothing behind.
  if (stat((game_dir + "gunshot.wav").c_str(), &sound) != 0) Fail("no gunshot.wav beside the game");

  // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
  // pointer to a literal. The directory holds all the logs and also serves the programs as
  // XDG_RUNTIME_DIR.
  char work_template[] = "/tmp/marrowtide-bench-XXXXXX";
  const char* work = mkdtemp(work_template);
  if (work == nullptr) Fail("mkdtemp failed");
  const std::string dir = work;
  harness::VirtualServer server(1024, 768, dir + "/xvfb.log");
  bench::ScreenWatch screen(server.Name());
  const bench::Picture picture = bench::DecodePicture(MARROWTIDE_BACKGROUND);
  // The picture is what the painted window is compared with, so a size other than the expected one
  // would make the wait for the first frame meaningless.
  if (picture.width != kGameWidth || picture.height != kBackgroundHeight)
    Fail("unexpected background size");

  // Keeps the programs off the user's desktop: DISPLAY names the private server, xcb makes Qt use
  // X11 even in a Wayland session, and SDL's dummy driver needs no sound device.
  const std::map<std::string, std::string> environment = {{"DISPLAY", server.Name()},
                                                          {"QT_QPA_PLATFORM", "xcb"},
                                                          {"SDL_AUDIODRIVER", "dummy"},
                                                          {"XDG_RUNTIME_DIR", dir}};
  const Program game{"the game", {game_path}};
  const Program floor{"the floor window", {MARROWTIDE_FLOOR_WINDOW}};

  // Start-up and memory: the programs in turn, the order rotating each round, after one
  // unmeasured start of each (which warms the file cache and the font cache).
  const Program floor_sdl{"the floor window with SDL audio", {MARROWTIDE_FLOOR_WINDOW_SDL}};
  // The position here (0 game, 1 floor, 2 floor with SDL audio) is also the index into logs,
  // frame, map and rss, and the summaries below rely on it.
  const Program* programs[] = {&game, &floor, &floor_sdl};
  const char* logs[] = {"/game.log", "/floor.log", "/floor_sdl.log"};
  std::vector<double> frame[3], map[3], rss[3];
  // Round -1 is the unmeasured one; its results are dropped by the `continue` below.
  for (int run = -1; run < runs; ++run) {
    for (int turn = 0; turn < 3; ++turn) {
      // Round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so over three rounds
      // each program has each place once. The warm-up round counts as 0 here, because -1 % 3 is -1
      // and would index before the array.
      const int which = (turn + (run < 0 ? 0 : run)) % 3;
      Started started = StartAndWaitForFrame(screen, *programs[which], picture,
                                             Logging(environment, dir + logs[which]));
      // Stopped before the next start, so the programs don't compete for the CPU while one is
      // being timed. The memory reading is already in `started`.
      started.child->Stop(kStopGrace);
      if (run < 0) continue;
      frame[which].push_back(started.frame_ms);
      map[which].push_back(started.map_ms);
      rss[which].push_back(started.memory.resident_mib);
    }
  }
  // The first letter is the program (g game, f floor, s floor with SDL audio), the second the
  // quantity (f first frame, m window mapped, r resident memory).
  const auto gf = Summarize(frame[0]), ff = Summarize(frame[1]), sf = Summarize(frame[2]);
  const auto gm = Summarize(map[0]), fm = Summarize(map[1]), sm = Summarize(map[2]);
  const auto gr = Summarize(rss[0]), fr = Summarize(rss[1]), sr = Summarize(rss[2]);
  const std::string of_runs = " (median of " + std::to_string(runs) + ")";
  // The verdict uses the unrounded medians, while the ratio is shown with two decimals: 110.4 ms
  // against 100 ms prints x1.10 and is still missed.
  WriteRow({bench::kStartupOrder, "start-up to first painted frame" + of_runs,
            Format(gf.median, 1, "ms"), Format(ff.median, 1, "ms"), Ratio(gf.median, ff.median),
            "<= x1.10", gf.median <= 1.10 * ff.median ? Verdict::kMet : Verdict::kMissed});
  // For information only: this floor also opens an audio device, so the row shows how much of the
  // game's distance from the plain floor goes with that.
  WriteRow({bench::kStartupOrder, "  the same against floor + SDL2 audio device",
            Format(gf.median, 1, "ms"), Format(sf.median, 1, "ms"), Ratio(gf.median, sf.median),
            "-", Verdict::kInfo});
  WriteRow({bench::kMemoryOrder, "resident memory at first frame" + of_runs,
            Format(gr.median, 1, "MiB"), Format(fr.median, 1, "MiB"), Ratio(gr.median, fr.median),
            "<= x1.10", gr.median <= 1.10 * fr.median ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kMemoryOrder, "  the same against floor + SDL2 audio device",
            Format(gr.median, 1, "MiB"), Format(sr.median, 1, "MiB"), Ratio(gr.median, sr.median),
            "-", Verdict::kInfo});
  // The same medians again as single named values, under the order number of the row they belong
  // to.
  WriteFigure(bench::kStartupOrder, "startup_ms", gf.median, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_floor_ms", ff.median, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_ratio", Ratio(gf.median, ff.median), "ratio");
  WriteFigure(bench::kStartupOrder, "startup_floor_sdl_ms", sf.median, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_ratio_to_floor_sdl", Ratio(gf.median, sf.median),
              "ratio");
  WriteFigure(bench::kStartupOrder, "startup_min_ms", gf.min, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_max_ms", gf.max, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_floor_min_ms", ff.min, "ms", 1);
  WriteFigure(bench::kStartupOrder, "startup_floor_max_ms", ff.max, "ms", 1);
  WriteFigure(bench::kStartupOrder, "map_ms", gm.median, "ms", 1);
  WriteFigure(bench::kStartupOrder, "map_floor_ms", fm.median, "ms", 1);
  WriteFigure(bench::kStartupOrder, "map_floor_sdl_ms", sm.median, "ms", 1);
  WriteFigure(bench::kMemoryOrder, "rss_mib", gr.median, "MiB", 1);
  WriteFigure(bench::kMemoryOrder, "rss_floor_mib", fr.median, "MiB", 1);
  WriteFigure(bench::kMemoryOrder, "rss_ratio", Ratio(gr.median, fr.median), "ratio");
  WriteFigure(bench::kMemoryOrder, "rss_floor_sdl_mib", sr.median, "MiB", 1);
  WriteFigure(bench::kMemoryOrder, "rss_ratio_to_floor_sdl", Ratio(gr.median, sr.median), "ratio");

  // Idle cost: both programs up side by side, then the same wait for both before Start.
  Started floor_up =
      StartAndWaitForFrame(screen, {"the floor window", {MARROWTIDE_FLOOR_WINDOW, "0", "0"}},
                           picture, Logging(environment, dir + "/floor.log"));
  Started game_up =
      StartAndWaitForFrame(screen, game, picture, Logging(environment, dir + "/game.log"));
  // Lets the work that follows the first frame die down, so that it isn't counted as idle cost.
  SleepMs(1000);
  const pid_t game_pid = game_up.child->Pid();
  const pid_t floor_pid = floor_up.child->Pid();
  // Both programs are read around one shared wait, so they meet the same load on the machine and a
  // single `waited` serves for both.
  const auto game_before = bench::ThreadsOf(game_pid);
  const auto floor_before = bench::ThreadsOf(floor_pid);
  const std::int64_t w0 = NowNs();
  SleepMs(wait_s * 1000);
  const double waited = (NowNs() - w0) / 1e9;
  const Usage waiting =
      bench::Difference(game_pid, game_before, bench::ThreadsOf(game_pid), waited);
  const Usage floor_idle =
      bench::Difference(floor_pid, floor_before, bench::ThreadsOf(floor_pid), waited);

  // The fastest pace: the slider to its left end (Home) and Start, as a player would.
  int x = 0, y = 0;
  // xdotool moves the pointer in screen coordinates, while the constants are relative to the
  // window. With the window at (100, 50) the slider click goes to (300, 350).
  screen.Origin(game_up.window, &x, &y);
  const std::map<std::string, std::string> tool_env = {{"DISPLAY", server.Name()}};
  // The click comes before the key because Home has to reach the slider, which needs the keyboard
  // focus.
  RunTool({"xdotool", "mousemove", std::to_string(x + kSliderX), std::to_string(y + kSliderY),
           "click", "1"},
          tool_env, dir + "/xdotool.log");
  SleepMs(100);
  // The slider's left end, where Home brings the thumb.
  const auto left_end_before = screen.Strip(game_up.window, 80, 290, 30, 20);
  RunTool({"xdotool", "key", "Home"}, tool_env, dir + "/xdotool.log");
  SleepMs(100);
  // Any difference in the pixels at the left end is taken as the thumb having arrived there.
  const bool slider_moved = screen.Strip(game_up.window, 80, 290, 30, 20) != left_end_before;
  // Start comes after the slider, so the game is at the fast pace from its first tick.
  RunTool({"xdotool", "mousemove", std::to_string(x + kStartX), std::to_string(y + kStartY),
           "click", "1"},
          tool_env, dir + "/xdotool.log");
  // Away from the window, so no hover repaints count.
  RunTool({"xdotool", "mousemove", "1000", "760"}, tool_env, dir + "/xdotool.log");
  // The first ticks also prepare each target's masked picture the first time it comes up;
  // the wait starts after the first few of those.
  SleepMs(2000);
  const Usage running = Measure(game_pid, wait_s);
  // Has to be asked before Stop, after which the answer would say nothing about the run.
  const bool game_alive = game_up.child->Running();
  game_up.child->Stop(kStopGrace);
  floor_up.child->Stop(kStopGrace);
  // A game that has ended yields an empty thread list, which would count as no CPU use at all and
  // meet the target; the run is given up instead.
  if (!game_alive) Fail("the game ended during the idle figures; see " + dir + "/game.log");
  // Only a warning: the figures are still written, but the row's label and running_slider_moved
  // record that the pace was not the intended one.
  if (!slider_moved) std::fprintf(stderr, "marrowtide_process_bench: the slider did not move\n");

  // Leaves out SDL's audio thread, which gets a row of its own below. The target is 0, but
  // anything under 0.5 passes: in a 10 s wait 4 wake-ups give 0.4 and pass, 5 give 0.5 and miss.
  const double waiting_own_wakeups =
      PerSecond(waiting.main, waiting.seconds) + PerSecond(waiting.other, waiting.seconds);
  WriteRow({bench::kIdleOrder, "waiting before Start: wake-ups of our own threads",
            Format(waiting_own_wakeups, 2, "/s"),
            Format(PerSecond(floor_idle.total, floor_idle.seconds), 2, "/s") + " floor", "-",
            "0 /s", waiting_own_wakeups < 0.5 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kIdleOrder, "waiting before Start: SDL audio thread",
            Format(PerSecond(waiting.audio, waiting.seconds), 0, "wake-ups/s") + ", " +
                Format(PercentOfCore(waiting.audio, waiting.seconds), 3, "% core"),
            "-", "-", "(stated, device open)", Verdict::kInfo});
  // The ratio can use the plain CPU times because both were taken over the same wait.
  WriteRow({bench::kIdleOrder, "waiting before Start: CPU, whole process",
            Format(MsPerMinute(waiting.total, waiting.seconds), 1, "ms/min") + " = " +
                Format(PercentOfCore(waiting.total, waiting.seconds), 3, "%"),
            Format(MsPerMinute(floor_idle.total, floor_idle.seconds), 1, "ms/min") + " floor",
            Ratio(waiting.total.cpu_ns, floor_idle.total.cpu_ns), "-", Verdict::kInfo});
  const double running_total = PercentOfCore(running.total, running.seconds);
  // The formula of PercentOfCore, applied to the main and other threads together.
  const double running_own =
      (running.main.cpu_ns + running.other.cpu_ns) / 1e9 / running.seconds * 100;
  // The floor column is the idle floor window from the earlier wait, as the floor has no running
  // state to compare with. The two waits were asked to last equally long, so their CPU times are
  // divided directly.
  WriteRow({bench::kRunningOrder,
            std::string("running at 500 ms: CPU, whole process") +
                (slider_moved ? "" : " (slider NOT moved)"),
            Format(MsPerMinute(running.total, running.seconds), 1, "ms/min") + " = " +
                Format(running_total, 3, "%"),
            Format(MsPerMinute(floor_idle.total, floor_idle.seconds), 1, "ms/min") + " floor",
            Ratio(running.total.cpu_ns, floor_idle.total.cpu_ns), "< 0.1% of a core",
            running_total < 0.1 ? Verdict::kMet : Verdict::kMissed});
  // One percent of a core is 600 ms per minute, so 0.08 % is shown as 48.0 ms/min and the limit of
  // 0.1 % equals 60 ms/min.
  WriteRow({bench::kRunningOrder, "running at 500 ms: CPU without SDL's audio thread",
            Format(running_own * 600, 1, "ms/min") + " = " + Format(running_own, 3, "%") + ", " +
                Format(PerSecond(running.main, running.seconds), 1, "wake-ups/s"),
            "-", "-", "< 0.1% of a core", running_own < 0.1 ? Verdict::kMet : Verdict::kMissed});
  WriteUsageFigures(bench::kIdleOrder, "waiting", waiting);
  WriteUsageFigures(bench::kIdleOrder, "floor_idle", floor_idle);
  WriteUsageFigures(bench::kRunningOrder, "running", running);
  WriteFigure(bench::kRunningOrder, "running_own_cpu_core_percent", running_own, "%", 4);
  WriteFigure(bench::kRunningOrder, "running_slider_moved", slider_moved ? "yes" : "no", "-");
  WriteFigure(bench::kIdleOrder, "idle_wait_s", waited, "s", 1);
  // The per-thread lists go to stderr, so they don't mix with the rows when those are written to
  // stdout.
  std::fprintf(stderr, "idle: the game waiting before Start, %.1f s:\n%s", waiting.seconds,
               waiting.detail.c_str());
  std::fprintf(stderr, "idle: the floor window, %.1f s:\n%s", floor_idle.seconds,
               floor_idle.detail.c_str());
  std::fprintf(stderr, "idle: the game running at 500 ms, %.1f s:\n%s", running.seconds,
               running.detail.c_str());
  std::fprintf(stderr, "idle: slider moved to its left end: %s\n", slider_moved ? "yes" : "no");
  // Reached only when all went well; after a Fail the directory stays, with the logs that the
  // messages refer to.
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Exceptions from the helpers end up as one line on stderr and exit code 1. A missed target
    // doesn't change the exit code; it shows only in the rows.
    Run(argc, argv);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  return 0;
}
