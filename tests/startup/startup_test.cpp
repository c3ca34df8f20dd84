// Starting on odd systems, with real processes: without a readable /proc the game still finds
// its sound beside itself, never in the working directory, and says so when it cannot tell
// where it lies.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/child_process.h"

#ifndef MARROWTIDE_PROBE
#error "MARROWTIDE_PROBE must name the start-up probe"
#endif
#ifndef MARROWTIDE_PROC_HIDER
#error "MARROWTIDE_PROC_HIDER must name the program that hides /proc"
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
  e2e::TempDirectory folder_;
};

e2e::ChildOptions InFolder(const std::string& folder) {
  e2e::ChildOptions options;
  options.working_directory = folder;
  return options;
}

TEST(WithoutProc, TheSoundIsFoundBesideTheProgramHoweverItWasStarted) {
  const WorkingDirectoryWithASound here;
  const std::string probe = fs::canonical(MARROWTIDE_PROBE);
  const std::string relative = fs::relative(probe, here.Path());
  const std::string expected = "proc: hidden\nsound: " + fs::path(probe).parent_path().string() +
                               "/gunshot.wav\nopen: yes\n";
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
    const e2e::RunResult run = e2e::Run(argv, InFolder(here.Path()), seconds(30));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, expected);
  }
}

TEST(WithoutProc, AProgramThatCannotTellItsFolderSaysSoAndOpensNoSound) {
  const WorkingDirectoryWithASound here;
  // Run through a descriptor under a bare name: neither the path the system ran (/dev/fd/N,
  // itself a link into /proc) nor the name tells the folder.
  const e2e::RunResult run = e2e::Run(
      {MARROWTIDE_PROC_HIDER, "--by-descriptor", fs::canonical(MARROWTIDE_PROBE), "startup_probe"},
      InFolder(here.Path()), seconds(30));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output,
            "proc: hidden\n"
            "error: Cannot find the folder of the running program, where gunshot.wav must lie\n"
            "sound: \n"
            "open: no\n");
}

}  // namespace
