// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The font configuration read on a worker at start: however far the program gets before it
// ends (no wait, one wait, several), nothing waits for ever. A hang fails the case by its time
// limit.

#include "platform/ground/font_preparation.h"

#include <gtest/gtest.h>

namespace {

TEST(FontPreparation, EndsWhenDestroyedWithoutAWait) {
  { const FontPreparation preparation; }
  // With no preparation left, the wait before text returns at once.
  AwaitPreparedFonts();
  SUCCEED();
}

TEST(FontPreparation, LaterWaitsReturnAtOnce) {
  FontPreparation preparation;
  AwaitPreparedFonts();
  preparation.Await();
  AwaitPreparedFonts();
  SUCCEED();
}

}  // namespace
