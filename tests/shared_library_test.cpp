// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Loading a library at run time by its soname, as the PulseAudio and SDL ways to sound do.

#include "platform/media/outputs/shared_library_p.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/media/outputs/pulse_library_p.h"
#include "platform/media/outputs/sdl_library_p.h"

#ifndef MARROWTIDE_LIBRARY_NEEDING_ANOTHER
#error "MARROWTIDE_LIBRARY_NEEDING_ANOTHER must name the library whose dependency is missing"
#endif

namespace {

// Whether the failure text names `name`.
bool Names(const std::string& text, const char* name) {
  return text.find(name) != std::string::npos;
}

TEST(SharedLibrary, PresentLibraryLoadsAndItsFunctionsWork) {
  SharedLibrary library("libc.so.6");
  decltype(&getpid) find_pid = nullptr;
  library.Find("getpid", find_pid);
  ASSERT_TRUE(library.Opened());
  EXPECT_EQ(library.Failure(), "");
  ASSERT_NE(find_pid, nullptr);
  EXPECT_EQ(find_pid(), getpid());
}

struct Missing {
  const char* soname;
  const char* function;
  bool opened;
  // What the player's text must name.
  const char* named[2];
};

class SharedLibraryMissing : public testing::TestWithParam<Missing> {};

TEST_P(SharedLibraryMissing, FailsNamingWhatIsMissing) {
  const Missing& missing = GetParam();
  SharedLibrary library(missing.soname);
  decltype(&getpid) slot = &getpid;
  library.Find(missing.function, slot);
  EXPECT_EQ(library.Opened(), missing.opened);
  EXPECT_EQ(slot, nullptr);
  for (const char* name : missing.named) {
    EXPECT_TRUE(Names(library.Failure(), name)) << library.Failure() << " lacks " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLibraryMissing,
                         testing::Values(Missing{"libmarrowtide-absent.so.0",
                                                 "getpid",
                                                 false,
                                                 {"libmarrowtide-absent.so.0", "is not installed"}},
                                         // As SDL2 is where libpulse is missing.
                                         Missing{MARROWTIDE_LIBRARY_NEEDING_ANOTHER,
                                                 "marrowtide_needing_function",
                                                 false,
                                                 {"is there but cannot be loaded",
                                                  "libmarrowtide_library_dependency.so"}},
                                         Missing{"libc.so.6",
                                                 "marrowtide_absent_function",
                                                 true,
                                                 {"libc.so.6", "marrowtide_absent_function"}}));

TEST(SharedLibrary, LaterFunctionsAreNotLookedUpAfterAMissingOne) {
  SharedLibrary library("libc.so.6");
  decltype(&getpid) absent = nullptr;
  decltype(&getpid) present = &getpid;
  library.Find("marrowtide_absent_function", absent);
  library.Find("getpid", present);
  EXPECT_EQ(present, nullptr);
  EXPECT_TRUE(Names(library.Failure(), "marrowtide_absent_function")) << library.Failure();
  EXPECT_FALSE(Names(library.Failure(), "getpid")) << library.Failure();
}

// This program links SDL2 itself: loading it again gives the library already there.
TEST(SdlLibrary, LoadsTheLibraryTheProcessHasLinked) {
  ASSERT_EQ(Sdl().failure, "");
  EXPECT_EQ(Sdl().SDL_OpenAudioDevice, &SDL_OpenAudioDevice);
  // One library, so one error state: what the linked SDL sets, the loaded one reads.
  SDL_SetError("set through the linked SDL");
  EXPECT_STREQ(Sdl().SDL_GetError(), "set through the linked SDL");
}

TEST(PulseLibrary, LoadsAndAnswers) {
  ASSERT_EQ(Pulse().failure, "");
  EXPECT_STREQ(Pulse().pa_strerror(PA_ERR_CONNECTIONREFUSED), "Connection refused");
}

}  // namespace
