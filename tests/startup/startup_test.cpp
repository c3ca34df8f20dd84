// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Starting on odd systems, with real processes: without a readable /proc the game still finds
// its sound beside itself, never in the working directory, and says so when it cannot tell
// where it lies; without a window system it says what is missing on one line and exits with
// status 1, leaving no core file; with too few file descriptors to be had it says so on one line
// and exits with status 1, and a low soft limit under a higher hard one is raised; with no thread
// to spare it starts all the same; with too little memory to load the X server's plugin it says
// so, not that the X server is missing; started with standard input, output and error closed,
// it opens them on /dev/null.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/x_display.h"

#ifndef MARROWTIDE_PROBE
#error "MARROWTIDE_PROBE must name the start-up probe"
#endif
#ifndef MARROWTIDE_PROC_HIDER
#error "MARROWTIDE_PROC_HIDER must name the program that hides /proc"
#endif
#ifndef MARROWTIDE_EXECUTABLE
#error "MARROWTIDE_EXECUTABLE must name the built game"
#endif

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// A working directory with a playable gunshot.wav of its own, which the game must not take.
class WorkingDirectoryWithASound {
 public:
  WorkingDirectoryWithASound() {
    fs::copy_file(fs::path(MARROWTIDE_PROBE).parent_path() / "gunshot.wav",
                  fs::path(folder_.Path()) / "gunshot.wav");
  }
  const std::string& Path() const { return folder_.Path(); }

 private:
  harness::TempDirectory folder_;
};

harness::ChildOptions InFolder(const std::string& folder) {
  harness::ChildOptions options;
  options.working_directory = folder;
  return options;
}

// As an ordinary user in a chroot, /proc cannot be hidden: the kernel gives no user namespace to
// a chrooted process, and no install can change that. The hider then says so on a line of its
// own and exits 77; the test reports the line as its reason for skipping, which CTest shows as a
// skip (SKIP_REGULAR_EXPRESSION matches that line alone). Any other failure fails the test.
constexpr int kNoNamespaceInAChroot = 77;
constexpr char kNoNamespaceInAChrootLine[] = "proc_hider: no user namespace inside a chroot: ";

bool RefusedInAChroot(int exit_code, const std::string& said) {
  return exit_code == kNoNamespaceInAChroot && said.rfind(kNoNamespaceInAChrootLine, 0) == 0;
}

TEST(WithoutProc, TheSoundIsFoundBesideTheProgramHoweverItWasStarted) {
  const WorkingDirectoryWithASound here;
  const std::string probe = fs::canonical(MARROWTIDE_PROBE);
  const std::string relative = fs::relative(probe, here.Path());
  const std::string expected = "proc: hidden\nsound: " + fs::path(probe).parent_path().string() +
                               "/gunshot.wav\nopen: yes\nbutton: Старт\n";
  const struct {
    const char* how;
    std::vector<std::string> hider_arguments;
  } kStarts[] = {
      {"by its full path", {probe, probe}},
      {"by a relative path, then moving to /", {relative, relative, "/"}},
      {"by its full path under a bare name", {probe, "startup_probe"}},
      {"through a descriptor with a full path for a name", {"--by-descriptor", probe, probe}},
  };
  for (const auto& start : kStarts) {
    SCOPED_TRACE(start.how);
    std::vector<std::string> argv{MARROWTIDE_PROC_HIDER};
    argv.insert(argv.end(), start.hider_arguments.begin(), start.hider_arguments.end());
    const harness::RunResult run = harness::Run(argv, InFolder(here.Path()), seconds(30));
    if (RefusedInAChroot(run.exit_code, run.output)) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, expected);
  }
}

TEST(WithoutProc, AProgramThatCannotTellItsFolderSaysSoAndOpensNoSound) {
  const WorkingDirectoryWithASound here;
  // Run through a descriptor under a bare name: neither the path the system ran (/dev/fd/N,
  // itself a link into /proc) nor the name tells the folder.
  const harness::RunResult run = harness::Run(
      {MARROWTIDE_PROC_HIDER, "--by-descriptor", fs::canonical(MARROWTIDE_PROBE), "startup_probe"},
      InFolder(here.Path()), seconds(30));
  if (RefusedInAChroot(run.exit_code, run.output)) GTEST_SKIP() << run.output;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output,
            "proc: hidden\n"
            "error: Cannot find the folder of the running program, where gunshot.wav must lie\n"
            "sound: \n"
            "open: no\n"
            "button: Старт\n");
}

TEST(WhateverTheLocale, TheGameShowsItsRussianCaptionsAndFindsItsSoundInARussianFolder) {
  // The probe and its sound in a folder whose name is not ASCII.
  const harness::TempDirectory here;
  const fs::path folder = fs::path(here.Path()) / "Тир";
  fs::create_directory(folder);
  const fs::path probe = folder / "startup_probe";
  fs::copy_file(MARROWTIDE_PROBE, probe);
  fs::copy_file(fs::path(MARROWTIDE_PROBE).parent_path() / "gunshot.wav", folder / "gunshot.wav");
  const struct {
    const char* locale;
    std::map<std::string, std::string> settings;  // after every locale variable was unset
  } kLocales[] = {
      {"no locale at all", {}},
      {"the C locale, ASCII only", {{"LC_ALL", "C"}}},
      {"POSIX for the language only", {{"LANG", "POSIX"}}},
  };
  for (const auto& locale : kLocales) {
    SCOPED_TRACE(locale.locale);
    harness::ChildOptions options = InFolder(here.Path());
    options.unset_environment = {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"};
    options.environment = locale.settings;
    const harness::RunResult run = harness::Run({probe}, options, seconds(30));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "proc: readable\nsound: " + (folder / "gunshot.wav").string() +
                              "\nopen: yes\nbutton: Старт\n");
  }
}

TEST(WithClosedStandardStreams, TheyAreOpenedOnDevNullBeforeAnythingElseTakesTheirNumbers) {
  // Descriptor 3 takes the probe's report; 0 to 2 are closed as it starts, and the window it
  // builds opens files of its own (the sound, the fonts, the toolkit's).
  const harness::RunResult run =
      harness::Run({"sh", "-c", "exec \"$0\" --streams-to=3 3>&1 0<&- 1>&- 2>&-", MARROWTIDE_PROBE},
                   {}, seconds(30));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "0: /dev/null\n1: /dev/null\n2: /dev/null\n");
}

// The files in `folder` whose names start with "core".
std::vector<std::string> CoreFiles(const std::string& folder) {
  std::vector<std::string> cores;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.rfind("core", 0) == 0) cores.push_back(name);
  }
  return cores;
}

// Lets the children dump core as far as the system allows, so that an abort would show.
void AllowCoreFiles() {
  rlimit core{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
  core.rlim_cur = core.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &core), 0);
}

TEST(WithoutAWindowSystem, TheGameSaysWhatIsMissingOnOneLineAndExitsWithOne) {
  ASSERT_NO_FATAL_FAILURE(AllowCoreFiles());
  // A display number that no server here has: no socket of that name exists.
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X4093"));
  const harness::TempDirectory runtime;
  const std::string unset_all[] = {"-u", "DISPLAY",        "-u", "WAYLAND_DISPLAY",
                                   "-u", "QT_QPA_PLATFORM"};
  const struct {
    const char* system;
    std::vector<std::string> settings;  // after every window-system variable was unset
    std::string missing;
  } kSystems[] = {
      {"no display at all",
       {},
       "no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {"a wrong X display", {"DISPLAY=:4093"}, "no X server answers at DISPLAY \":4093\""},
      {"X asked for, with a wrong display",
       {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4093"},
       "the window system \"xcb\" named by QT_QPA_PLATFORM cannot start (no X server answers at "
       "DISPLAY \":4093\")"},
      {"a wrong Wayland display and a wrong X display",
       {"XDG_RUNTIME_DIR=" + runtime.Path(), "WAYLAND_DISPLAY=none", "DISPLAY=:4093"},
       "no Wayland compositor answers at WAYLAND_DISPLAY \"none\" and no X server answers at "
       "DISPLAY \":4093\""},
      {"Wayland without a compositor",
       {"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=" + runtime.Path(), "WAYLAND_DISPLAY=none"},
       "the window system \"wayland\" named by QT_QPA_PLATFORM cannot start (no Wayland "
       "compositor answers at WAYLAND_DISPLAY \"none\")"},
      // The Wayland library then writes a complaint of its own to standard error.
      {"Wayland without a runtime folder",
       {"-u", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM=wayland"},
       "the window system \"wayland\" named by QT_QPA_PLATFORM cannot start (WAYLAND_DISPLAY "
       "is not set)"},
  };
  for (const auto& system : kSystems) {
    SCOPED_TRACE(system.system);
    const harness::TempDirectory here;
    std::vector<std::string> argv{"env"};
    argv.insert(argv.end(), std::begin(unset_all), std::end(unset_all));
    argv.insert(argv.end(), system.settings.begin(), system.settings.end());
    argv.push_back(MARROWTIDE_EXECUTABLE);
    harness::ChildOptions options = InFolder(here.Path());
    options.output_file = here.Path() + "/stderr.txt";
    const harness::RunResult run = harness::Run(argv, options, seconds(30));
    const std::string said = harness::ReadTextFile(options.output_file);
    EXPECT_EQ(run.exit_code, 1) << said;
    EXPECT_EQ(said, "marrowtide: cannot open a window: " + system.missing +
                        "; run it in a desktop session, or set DISPLAY (X11), WAYLAND_DISPLAY "
                        "(Wayland) or QT_QPA_PLATFORM (such as xcb or wayland).\n");
    EXPECT_EQ(CoreFiles(here.Path()), std::vector<std::string>{});
  }
}

// The game started by prlimit with `limits` ("soft:hard" open files), with no window system;
// what it wrote to standard error, and its exit status.
struct LimitedRun {
  int exit_code;
  std::string said;
  std::vector<std::string> cores;
};

LimitedRun RunWithOpenFiles(const std::string& limits) {
  const harness::TempDirectory here;
  harness::ChildOptions options = InFolder(here.Path());
  options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.environment = {{"QT_QPA_PLATFORM", "xcb"}};
  options.output_file = here.Path() + "/stderr.txt";
  const harness::RunResult run = harness::Run(
      {"prlimit", "--nofile=" + limits, "--", MARROWTIDE_EXECUTABLE}, options, seconds(30));
  return {run.exit_code, harness::ReadTextFile(options.output_file), CoreFiles(here.Path())};
}

TEST(WithFewFileDescriptors, TheGameNamesTheLimitOnOneLineAndExitsWithOne) {
  ASSERT_NO_FATAL_FAILURE(AllowCoreFiles());
  ASSERT_FALSE(harness::FindInPath("prlimit").empty()) << "prlimit (util-linux) is not installed";
  for (const char* limits : {"16:16", "24:24", "63:63"}) {
    SCOPED_TRACE(limits);
    const LimitedRun run = RunWithOpenFiles(limits);
    const std::string limit = std::string(limits).substr(0, std::string(limits).find(':'));
    EXPECT_EQ(run.exit_code, 1) << run.said;
    // Standard input, output and error are open at least, and the game needs 64 more.
    const std::regex line(
        "marrowtide: cannot start: the limit on open files \\(RLIMIT_NOFILE, ulimit -n\\) is " +
        limit +
        " with ([0-9]+) in use, and the game needs 64 free; raise it \\(ulimit -n "
        "([0-9]+)\\) and start it again\\.\n");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(run.said, parts, line)) << run.said;
    EXPECT_GE(std::stoi(parts[1]), 3);
    EXPECT_EQ(std::stoi(parts[2]), 64 + std::stoi(parts[1]));
    EXPECT_EQ(run.cores, std::vector<std::string>{});
  }
}

TEST(WithFewFileDescriptors, ALowSoftLimitIsRaisedTowardsTheHardOne) {
  // Past the check, the game goes on to look for a window system, and finds none here.
  const LimitedRun run = RunWithOpenFiles("16:4096");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.said.find("marrowtide: cannot open a window:"), std::string::npos) << run.said;
  EXPECT_EQ(run.said.find("limit on open files"), std::string::npos) << run.said;
}

TEST(WithLittleMemory, TheGameNamesTheLimitOnAddressSpaceNotTheXServerWhichIsUp) {
  ASSERT_NO_FATAL_FAILURE(AllowCoreFiles());
  const harness::TempDirectory here;
  const harness::VirtualServer server(640, 480, here.Path() + "/xvfb.log");
  harness::ChildOptions options = InFolder(here.Path());
  options.unset_environment = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  options.environment = {{"DISPLAY", server.Name()}};
  // The smallest limit, in steps of 5 MB, under which the program's own libraries load: the
  // window system's plugin, the first large library loaded after them, then does not.
  const std::string loader_failure = "error while loading shared libraries";
  std::string said = loader_failure;
  int exit_code = 0;
  long limit = 60'000'000;
  for (; limit <= 160'000'000 && said.find(loader_failure) != std::string::npos;
       limit += 5'000'000) {
    options.output_file = here.Path() + "/stderr-" + std::to_string(limit) + ".txt";
    const harness::RunResult run =
        harness::Run({"prlimit", "--as=" + std::to_string(limit), "--", MARROWTIDE_EXECUTABLE},
                     options, seconds(30));
    exit_code = run.exit_code;
    said = harness::ReadTextFile(options.output_file);
  }
  SCOPED_TRACE("the limit on address space: " + std::to_string(limit - 5'000'000));
  EXPECT_EQ(exit_code, 1) << said;
  EXPECT_TRUE(std::regex_match(
      said, std::regex("marrowtide: cannot open a window: the window system's plugin \"xcb\" is "
                       "installed but could not be loaded for want of memory: the limit on "
                       "address space \\(RLIMIT_AS, ulimit -v\\) is [0-9]+ KiB; raise it "
                       "\\(ulimit -v unlimited\\) and start it again\\.\n")))
      << said;
  EXPECT_EQ(CoreFiles(here.Path()), std::vector<std::string>{});
}

// The game started with at most `threads` threads to be had, counting its own first one, and no
// window system. RLIMIT_NPROC counts the threads of every process of the real user and does not
// hold for root: as root the game runs as a user of its own (a number no one else has, from this
// process's), as an ordinary user in a user namespace of its own (through proc_hider), where
// the count starts afresh.
LimitedRun RunWithThreads(int threads) {
  const harness::TempDirectory here;
  fs::permissions(here.Path(), fs::perms::all);  // the game's user may leave a core file there
  harness::ChildOptions options = InFolder(here.Path());
  options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  options.output_file = here.Path() + "/stderr.txt";
  std::vector<std::string> argv;
  std::string game = MARROWTIDE_EXECUTABLE;
  if (geteuid() == 0) {
    const std::string user = std::to_string(3000000000u + static_cast<unsigned>(getpid()));
    argv = {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "prlimit"};
    // A copy that user can run, wherever the build lies (under /root, say).
    game = here.Path() + "/marrowtide";
    fs::copy_file(MARROWTIDE_EXECUTABLE, game);
  } else {
    argv = {MARROWTIDE_PROC_HIDER, harness::FindInPath("prlimit"), "prlimit"};
  }
  argv.insert(argv.end(), {"--nproc=" + std::to_string(threads), "--", game});
  const harness::RunResult run = harness::Run(argv, options, seconds(30));
  // proc_hider's own line, if it could not make the namespace, is on standard output.
  if (RefusedInAChroot(run.exit_code, run.output)) return {run.exit_code, run.output, {}};
  return {run.exit_code, harness::ReadTextFile(options.output_file), CoreFiles(here.Path())};
}

TEST(WithFewThreads, TheGameStartsWithoutItsHelperThreadsAndSaysWhatIsMissing) {
  ASSERT_NO_FATAL_FAILURE(AllowCoreFiles());
  ASSERT_FALSE(harness::FindInPath("prlimit").empty()) << "prlimit (util-linux) is not installed";
  ASSERT_FALSE(harness::FindInPath("setpriv").empty()) << "setpriv (util-linux) is not installed";
  // One: not even the sound connection's worker; two: that one, but not the fonts' reader.
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const LimitedRun run = RunWithThreads(threads);
    if (RefusedInAChroot(run.exit_code, run.said)) GTEST_SKIP() << run.said;
    EXPECT_EQ(run.exit_code, 1) << run.said;
    EXPECT_EQ(run.said,
              "marrowtide: cannot open a window: no display was found (neither DISPLAY nor "
              "WAYLAND_DISPLAY is set); run it in a desktop session, or set DISPLAY (X11), "
              "WAYLAND_DISPLAY (Wayland) or QT_QPA_PLATFORM (such as xcb or wayland).\n");
    EXPECT_EQ(run.cores, std::vector<std::string>{});
  }
}

}  // namespace
