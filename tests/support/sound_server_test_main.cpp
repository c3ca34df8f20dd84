// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Runs a test binary on a private sound server of its own, started before the application
// object exists, so the program finds it as it finds the desktop's: the first argument
// --sound-server=pipewire, =pulseaudio or =none (no server, and ALSA with no device). CTest
// runs each case in a process of its own, so each case has a fresh server. The rest
// is as test_main.cpp: one application object, errors recorded instead of shown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "harness/child_process.h"
#include "platform/loading/application.h"
#include "support/reported_errors.h"
#include "support/sound_server_under_test.h"

namespace {

std::unique_ptr<harness::SoundServer> server;
std::unique_ptr<harness::TempDirectory> nothing_there;

// No server to find and no ALSA device to open: an empty runtime folder, and an ALSA
// configuration that defines no PCM at all.
void PointAtNothing() {
  nothing_there = std::make_unique<harness::TempDirectory>();
  const std::string& folder = nothing_there->Path();
  const std::string alsa_config = folder + "/asound.conf";
  std::ofstream(alsa_config) << "# no devices\n";
  for (const char* name :
       {"PULSE_SERVER", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    unsetenv(name);
  }
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("ALSA_CONFIG_PATH", alsa_config.c_str(), 1);
}

}  // namespace

harness::SoundServer& SoundServerUnderTest() {
  if (!server) throw std::logic_error("this test binary runs without a sound server");
  return *server;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the cases, for CTest, needs no server.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const std::string prefix = "--sound-server=";
  const std::string choice = argc > 1 && std::strncmp(argv[1], prefix.c_str(), prefix.size()) == 0
                                 ? argv[1] + prefix.size()
                                 : "";
  try {
    if (choice == "pipewire") {
      // Periods of about 21 ms, so that a busy machine does not break the shot the tests
      // compare sample for sample.
      harness::SoundServerOptions options;
      options.min_quantum_frames = 1024;
      server = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPipeWire, options);
    } else if (choice == "pulseaudio") {
      server = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPulseAudio);
    } else if (choice == "none") {
      PointAtNothing();
    } else {
      std::cerr << "usage: " << argv[0] << " --sound-server=pipewire|pulseaudio|none\n";
      return 2;
    }
  } catch (const std::exception& error) {
    // No server, no test: the run fails here rather than pass without one.
    std::cerr << "the private sound server did not start: " << error.what() << "\n";
    return 1;
  }
  if (server) server->ApplyToThisProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program picks its output as it does on a desktop, not SDL's test drivers.
  unsetenv("SDL_AUDIODRIVER");
  int result = 0;
  {
    TApplication application(argv[0]);
    Application->Initialize();
    Application->SetTitle("Marrowtide");
    Application->SetDesktopName("marrowtide");
    RecordReportedErrors();
    result = RUN_ALL_TESTS();
  }
  if (result != 0 && server) std::cerr << "--- sound server logs ---\n" << server->Logs();
  server.reset();
  return result;
}
