// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Finding the program's own file where /proc cannot tell: from the path the system ran, or a
// program name with a slash, resolved against the working directory of the moment; never by
// guessing from a bare name.

#include "platform/ground/executable_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder with a program file, a link to it and a sub-folder, made the working directory for
// the test's life.
class ProgramFolder {
 public:
  ProgramFolder() {
    std::string pattern = fs::temp_directory_path() / "marrowtide-exe-XXXXXX";
    root_ = fs::canonical(mkdtemp(pattern.data()));
    std::ofstream(root_ / "game") << "program";
    fs::create_directory(root_ / "sub");
    fs::create_symlink(root_ / "game", root_ / "sub" / "link");
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  ~ProgramFolder() {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  std::string Path(const std::string& name) const { return root_ / name; }

 private:
  fs::path root_;
  fs::path previous_;
};

TEST(ProgramFileFrom, ResolvesWhatNamesTheFileAndRefusesToGuessFromABareName) {
  const ProgramFolder folder;
  const std::string game = folder.Path("game");
  const struct {
    const char* what;
    std::string executed;
    std::string program;
    std::string expected;
  } kCases[] = {
      {"absolute path run", game, "game", game},
      {"relative path run", "./sub/../game", "game", game},
      {"bare name run from the working directory", "game", "game", game},
      {"link run", folder.Path("sub/link"), "link", game},
      {"path run is wrong; argv[0] has a slash", "/nonexistent/game", "./game", game},
      {"nothing run; argv[0] relative through a link", "", "sub/link", game},
      {"path run is a folder; argv[0] absolute", folder.Path("sub"), game, game},
      {"nothing run; argv[0] a bare name of a file here", "", "game", ""},
      {"nothing run; argv[0] a folder", "", "./sub", ""},
      {"nothing run; argv[0] missing", "", "./missing", ""},
      {"nothing at all", "", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ProgramFileFrom(c.executed, c.program), c.expected) << c.what;
  }
}

TEST(ProgramFileFrom, RelativePathsTakeTheWorkingDirectoryOfTheMomentOfTheCall) {
  const ProgramFolder folder;
  const std::string found_here = ProgramFileFrom("", "./game");
  fs::current_path(folder.Path("sub"));
  EXPECT_EQ(found_here, folder.Path("game"));
  EXPECT_EQ(ProgramFileFrom("", "./game"), "");
}

}  // namespace
