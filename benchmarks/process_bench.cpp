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

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "results.h"

namespace {

using bench::Format;
using bench::Ratio;
using bench::Summarize;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

constexpr int kWidth = 352;
constexpr int kHeight = 325;
constexpr int kBackgroundHeight = 288;
// Where clicks and keys go, in window coordinates (window/form1.txt).
constexpr int kStartX = 37, kStartY = 300;
constexpr int kSliderX = 200, kSliderY = 300;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "marrowtide_process_bench: %s\n", why.c_str());
  std::exit(1);
}

// ---- child processes ----------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
};

// Forks and execs `argv` with `environment` added, output into `log`, keeping `keep_fd`
// open; dies with this program.
Child Spawn(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& environment, const std::string& log,
            int keep_fd = -1) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      close(out);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return {pid};
}

void Stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
      child.pid = -1;
      return;
    }
    SleepMs(10);
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
}

// Runs a short helper (xdotool) to its end.
void RunTool(const std::vector<std::string>& argv,
             const std::map<std::string, std::string>& environment, const std::string& log) {
  Child child = Spawn(argv, environment, log);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(argv[0] + " " + argv[1] + " failed");
}

// ---- /proc ---------------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Resident set size in MiB.
double ResidentMiB(pid_t pid) {
  std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// What one thread has used: time on a CPU (scheduler accounting, nanoseconds) and how often it
// went to sleep and was woken again (voluntary context switches).
struct ThreadUse {
  std::string name;
  double cpu_ns = 0;
  double wakeups = 0;
};

std::map<int, ThreadUse> ThreadsOf(pid_t pid) {
  std::map<int, ThreadUse> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return threads;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string base = tasks + "/" + entry->d_name;
    ThreadUse use;
    use.name = ReadText(base + "/comm");
    while (!use.name.empty() && use.name.back() == '\n') use.name.pop_back();
    use.cpu_ns = std::atof(ReadText(base + "/schedstat").c_str());
    std::istringstream status(ReadText(base + "/status"));
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        use.wakeups = std::atof(line.c_str() + 24);
    }
    threads[std::atoi(entry->d_name)] = use;
  }
  closedir(dir);
  return threads;
}

// Use over a wait, by kind of thread: the program's own main (UI) thread, SDL's audio thread,
// and the rest (Qt's X event reader and any other).
struct Usage {
  double seconds = 0;
  ThreadUse main, audio, other, total;
  std::string other_names;
  std::string detail;  // per thread: name, CPU ms and wake-ups over the wait
};

Usage Difference(pid_t pid, const std::map<int, ThreadUse>& before,
                 const std::map<int, ThreadUse>& after, double seconds) {
  Usage usage;
  usage.seconds = seconds;
  for (const auto& [tid, now] : after) {
    ThreadUse used = now;
    if (auto it = before.find(tid); it != before.end()) {
      used.cpu_ns -= it->second.cpu_ns;
      used.wakeups -= it->second.wakeups;
    }
    ThreadUse* kind = &usage.other;
    if (tid == pid) {
      kind = &usage.main;
    } else if (now.name.rfind("SDLAudio", 0) == 0) {
      kind = &usage.audio;
    } else if (usage.other_names.find(now.name) == std::string::npos) {
      usage.other_names += (usage.other_names.empty() ? "" : ",") + now.name;
    }
    char line[160];
    std::snprintf(line, sizeof line, "  %-16s %8.2f ms CPU %7.0f wake-ups\n", now.name.c_str(),
                  used.cpu_ns / 1e6, used.wakeups);
    usage.detail += line;
    kind->cpu_ns += used.cpu_ns;
    kind->wakeups += used.wakeups;
    usage.total.cpu_ns += used.cpu_ns;
    usage.total.wakeups += used.wakeups;
  }
  return usage;
}

double PercentOfCore(const ThreadUse& use, double seconds) {
  return use.cpu_ns / 1e9 / seconds * 100;
}
double MsPerMinute(const ThreadUse& use, double seconds) { return use.cpu_ns / 1e6 * 60 / seconds; }
double PerSecond(const ThreadUse& use, double seconds) { return use.wakeups / seconds; }

// ---- the picture the window should show ----------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

Picture Decode(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot read " + path);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Picture picture;
  picture.width = static_cast<int>(cinfo.output_width);
  picture.height = static_cast<int>(cinfo.output_height);
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &picture.rgb[static_cast<size_t>(cinfo.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return picture;
}

// ---- the X server --------------------------------------------------------------------------

int x_errors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

class XServer {
 public:
  XServer(const std::string& log) {
    int ready[2];
    if (pipe(ready) != 0) Fail("pipe failed");
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", "-noreset"},
                    {}, log, ready[1]);
    close(ready[1]);
    std::string number;
    const std::int64_t deadline = NowNs() + 20'000'000'000LL;
    while (number.find('\n') == std::string::npos && NowNs() < deadline) {
      pollfd readable{ready[0], POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char buffer[32];
      const ssize_t got = read(ready[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) Fail("Xvfb did not start; see " + log);
    name_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(CountXError);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) Fail("cannot connect to Xvfb on " + name_);
    root_ = DefaultRootWindow(display_);
    // Told of every top-level window mapped.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, True);
  }
  ~XServer() {
    XCloseDisplay(display_);
    Stop(server_);
  }

  const std::string& Name() const { return name_; }

  // Forgets the notices received so far.
  void Drain() { XSync(display_, True); }

  // Waits for the next top-level window of the window's size to be mapped; 0 on timeout.
  Window WaitForMap(std::int64_t deadline_ns) {
    while (NowNs() < deadline_ns) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, event.xmap.window, &attributes) == 0) continue;
        if (attributes.width == kWidth && attributes.height == kHeight) return event.xmap.window;
      }
      pollfd readable{ConnectionNumber(display_), POLLIN, 0};
      poll(&readable, 1, 5);
    }
    return 0;
  }

  // The window's top-left corner on the screen.
  void Origin(Window window, int* x, int* y) {
    Window child;
    XTranslateCoordinates(display_, window, root_, 0, 0, x, y, &child);
  }

  // Whether the sampled points of the window show the background picture.
  bool ShowsPicture(Window window, const Picture& picture, const std::vector<int>& rows) {
    for (int y : rows) {
      x_errors = 0;
      XImage* image = XGetImage(display_, window, 0, y, kWidth, 1, AllPlanes, ZPixmap);
      if (image == nullptr || x_errors != 0) {
        if (image != nullptr) XDestroyImage(image);
        return false;
      }
      int unlike = 0;
      for (int x = 4; x < kWidth - 4; x += 8) {
        const unsigned long pixel = XGetPixel(image, x, 0);
        const unsigned char* want = picture.At(x, y);
        const int difference = std::abs(static_cast<int>((pixel >> 16) & 0xff) - want[0]) +
                               std::abs(static_cast<int>((pixel >> 8) & 0xff) - want[1]) +
                               std::abs(static_cast<int>(pixel & 0xff) - want[2]);
        if (difference > 60) ++unlike;
      }
      XDestroyImage(image);
      if (unlike > 0) return false;
    }
    return true;
  }

  // A strip of the window's pixels, to tell whether something in it changed.
  std::vector<unsigned long> Strip(Window window, int x, int y, int width, int height) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display_, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
  }

 private:
  Child server_;
  std::string name_;
  Display* display_ = nullptr;
  Window root_ = 0;
};

// ---- one program on the server -------------------------------------------------------------

struct Program {
  std::string label;
  std::vector<std::string> argv;
};

struct Started {
  Child child;
  Window window = 0;
  double map_ms = 0;
  double frame_ms = 0;
  double rss_mib = 0;
};

// Starts the program and waits for its first painted frame: the window mapped, then its
// background rows read back until they show the picture (polled every 0.25 ms, a pace the
// server answers without delaying the program's own requests).
Started StartAndWaitForFrame(XServer& server, const Program& program, const Picture& picture,
                             const std::map<std::string, std::string>& environment,
                             const std::string& log) {
  // Rows clear of the title, the targets and the score label, through the whole picture.
  static const std::vector<int> rows = {6, 60, 226, 276};
  server.Drain();
  Started started;
  const std::int64_t t0 = NowNs();
  started.child = Spawn(program.argv, environment, log);
  const std::int64_t deadline = t0 + 20'000'000'000LL;
  started.window = server.WaitForMap(deadline);
  if (started.window == 0) Fail(program.label + " mapped no window; see " + log);
  started.map_ms = (NowNs() - t0) / 1e6;
  while (!server.ShowsPicture(started.window, picture, rows)) {
    if (NowNs() > deadline) Fail(program.label + " never showed the background; see " + log);
    SleepMs(0.25);
  }
  started.frame_ms = (NowNs() - t0) / 1e6;
  started.rss_mib = ResidentMiB(started.child.pid);
  return started;
}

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

Usage Measure(pid_t pid, double seconds) {
  const auto before = ThreadsOf(pid);
  const std::int64_t t0 = NowNs();
  SleepMs(seconds * 1000);
  const auto after = ThreadsOf(pid);
  return Difference(pid, before, after, (NowNs() - t0) / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
  const double wait_s = argc > 2 ? std::atof(argv[2]) : 10.0;
  const std::string game_path = MARROWTIDE_EXECUTABLE;
  const std::string game_dir = game_path.substr(0, game_path.rfind('/') + 1);
  struct stat sound;
  if (stat((game_dir + "gunshot.wav").c_str(), &sound) != 0) Fail("no gunshot.wav beside the game");

  char work_template[] = "/tmp/marrowtide-bench-XXXXXX";
  const char* work = mkdtemp(work_template);
  if (work == nullptr) Fail("mkdtemp failed");
  const std::string dir = work;
  XServer server(dir + "/xvfb.log");
  const Picture picture = Decode(MARROWTIDE_BACKGROUND);
  if (picture.width != kWidth || picture.height != kBackgroundHeight)
    Fail("unexpected background size");

  const std::map<std::string, std::string> environment = {{"DISPLAY", server.Name()},
                                                          {"QT_QPA_PLATFORM", "xcb"},
                                                          {"SDL_AUDIODRIVER", "dummy"},
                                                          {"XDG_RUNTIME_DIR", dir}};
  const Program game{"the game", {game_path}};
  const Program floor{"the floor window", {MARROWTIDE_FLOOR_WINDOW}};

  // Start-up and memory: the programs in turn, the order rotating each round, after one
  // unmeasured start of each (which warms the file cache and the font cache).
  const Program floor_sdl{"the floor window with SDL audio", {MARROWTIDE_FLOOR_WINDOW_SDL}};
  const Program* programs[] = {&game, &floor, &floor_sdl};
  const char* logs[] = {"/game.log", "/floor.log", "/floor_sdl.log"};
  std::vector<double> frame[3], map[3], rss[3];
  for (int run = -1; run < runs; ++run) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = (turn + (run < 0 ? 0 : run)) % 3;
      Started started =
          StartAndWaitForFrame(server, *programs[which], picture, environment, dir + logs[which]);
      Stop(started.child);
      if (run < 0) continue;
      frame[which].push_back(started.frame_ms);
      map[which].push_back(started.map_ms);
      rss[which].push_back(started.rss_mib);
    }
  }
  const auto gf = Summarize(frame[0]), ff = Summarize(frame[1]), sf = Summarize(frame[2]);
  const auto gm = Summarize(map[0]), fm = Summarize(map[1]), sm = Summarize(map[2]);
  const auto gr = Summarize(rss[0]), fr = Summarize(rss[1]), sr = Summarize(rss[2]);
  const std::string of_runs = " (median of " + std::to_string(runs) + ")";
  WriteRow({bench::kStartupOrder, "start-up to first painted frame" + of_runs,
            Format(gf.median, 1, "ms"), Format(ff.median, 1, "ms"), Ratio(gf.median, ff.median),
            "<= x1.10", gf.median <= 1.10 * ff.median ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kStartupOrder, "  the same against floor + SDL2 audio device",
            Format(gf.median, 1, "ms"), Format(sf.median, 1, "ms"), Ratio(gf.median, sf.median),
            "-", Verdict::kInfo});
  WriteRow({bench::kMemoryOrder, "resident memory at first frame" + of_runs,
            Format(gr.median, 1, "MiB"), Format(fr.median, 1, "MiB"), Ratio(gr.median, fr.median),
            "<= x1.10", gr.median <= 1.10 * fr.median ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kMemoryOrder, "  the same against floor + SDL2 audio device",
            Format(gr.median, 1, "MiB"), Format(sr.median, 1, "MiB"), Ratio(gr.median, sr.median),
            "-", Verdict::kInfo});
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
      StartAndWaitForFrame(server, {"the floor window", {MARROWTIDE_FLOOR_WINDOW, "0", "0"}},
                           picture, environment, dir + "/floor.log");
  Started game_up = StartAndWaitForFrame(server, game, picture, environment, dir + "/game.log");
  SleepMs(1000);
  const auto game_before = ThreadsOf(game_up.child.pid);
  const auto floor_before = ThreadsOf(floor_up.child.pid);
  const std::int64_t w0 = NowNs();
  SleepMs(wait_s * 1000);
  const double waited = (NowNs() - w0) / 1e9;
  const Usage waiting =
      Difference(game_up.child.pid, game_before, ThreadsOf(game_up.child.pid), waited);
  const Usage floor_idle =
      Difference(floor_up.child.pid, floor_before, ThreadsOf(floor_up.child.pid), waited);

  // The fastest pace: the slider to its left end (Home) and Start, as a player would.
  int x = 0, y = 0;
  server.Origin(game_up.window, &x, &y);
  const std::map<std::string, std::string> tool_env = {{"DISPLAY", server.Name()}};
  RunTool({"xdotool", "mousemove", std::to_string(x + kSliderX), std::to_string(y + kSliderY),
           "click", "1"},
          tool_env, dir + "/xdotool.log");
  SleepMs(100);
  // The slider's left end, where Home brings the thumb.
  const auto left_end_before = server.Strip(game_up.window, 80, 290, 30, 20);
  RunTool({"xdotool", "key", "Home"}, tool_env, dir + "/xdotool.log");
  SleepMs(100);
  const bool slider_moved = server.Strip(game_up.window, 80, 290, 30, 20) != left_end_before;
  RunTool({"xdotool", "mousemove", std::to_string(x + kStartX), std::to_string(y + kStartY),
           "click", "1"},
          tool_env, dir + "/xdotool.log");
  // Away from the window, so no hover repaints count.
  RunTool({"xdotool", "mousemove", "1000", "760"}, tool_env, dir + "/xdotool.log");
  // The first ticks also prepare each target's masked picture the first time it comes up;
  // the wait starts after the first few of those.
  SleepMs(2000);
  const Usage running = Measure(game_up.child.pid, wait_s);
  const bool game_alive = waitpid(game_up.child.pid, nullptr, WNOHANG) == 0;
  Stop(game_up.child);
  Stop(floor_up.child);
  if (!game_alive) Fail("the game ended during the idle figures; see " + dir + "/game.log");
  if (!slider_moved) std::fprintf(stderr, "marrowtide_process_bench: the slider did not move\n");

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
  WriteRow({bench::kIdleOrder, "waiting before Start: CPU, whole process",
            Format(MsPerMinute(waiting.total, waiting.seconds), 1, "ms/min") + " = " +
                Format(PercentOfCore(waiting.total, waiting.seconds), 3, "%"),
            Format(MsPerMinute(floor_idle.total, floor_idle.seconds), 1, "ms/min") + " floor",
            Ratio(waiting.total.cpu_ns, floor_idle.total.cpu_ns), "-", Verdict::kInfo});
  const double running_total = PercentOfCore(running.total, running.seconds);
  const double running_own =
      (running.main.cpu_ns + running.other.cpu_ns) / 1e9 / running.seconds * 100;
  WriteRow({bench::kRunningOrder,
            std::string("running at 500 ms: CPU, whole process") +
                (slider_moved ? "" : " (slider NOT moved)"),
            Format(MsPerMinute(running.total, running.seconds), 1, "ms/min") + " = " +
                Format(running_total, 3, "%"),
            Format(MsPerMinute(floor_idle.total, floor_idle.seconds), 1, "ms/min") + " floor",
            Ratio(running.total.cpu_ns, floor_idle.total.cpu_ns), "< 0.1% of a core",
            running_total < 0.1 ? Verdict::kMet : Verdict::kMissed});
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
  std::fprintf(stderr, "idle: the game waiting before Start, %.1f s:\n%s", waiting.seconds,
               waiting.detail.c_str());
  std::fprintf(stderr, "idle: the floor window, %.1f s:\n%s", floor_idle.seconds,
               floor_idle.detail.c_str());
  std::fprintf(stderr, "idle: the game running at 500 ms, %.1f s:\n%s", running.seconds,
               running.detail.c_str());
  std::fprintf(stderr, "idle: slider moved to its left end: %s\n", slider_moved ? "yes" : "no");
  std::filesystem::remove_all(dir);
  return 0;
}
