// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Runs a test binary inside one application object, as the game runs, with errors that
// escape handlers recorded instead of shown in a modal box.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/loading/application.h"
#include "support/reported_errors.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argv[0]);
  Application->Initialize();
  Application->SetTitle("Marrowtide");
  Application->SetDesktopName("marrowtide");
  RecordReportedErrors();
  return RUN_ALL_TESTS();
}
