// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The fonts prepared on a worker at start: however far the program gets before it ends (no
// toolkit step, a wait before it, a wait after it), nothing waits for ever. A hang fails the
// case by its time limit.

#include "platform/ground/font_preparation.h"

#include <gtest/gtest.h>

namespace {

TEST(FontPreparation, EndsWhenDestroyedBeforeTheToolkitStep) {
  { const FontPreparation preparation; }
  SUCCEED();
}

TEST(FontPreparation, AwaitBeforeTheToolkitStepWaitsForTheConfigurationOnly) {
  FontPreparation preparation;
  preparation.Await();
  AwaitPreparedFonts();
  SUCCEED();
}

TEST(FontPreparation, AwaitAfterTheToolkitStepWaitsForTheFace) {
  FontPreparation preparation;
  preparation.ContinueWithToolkit("MS Sans Serif");
  AwaitPreparedFonts();
  preparation.Await();
  SUCCEED();
}

}  // namespace
