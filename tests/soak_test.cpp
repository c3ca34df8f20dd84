// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Days of play in seconds: the real window on the offscreen platform, its timer's ticks and
// clicks on targets driven straight in, the shot played on SDL's dummy device, and the window
// repainted now and then as the event loop would. At the end the score is exact and the
// memory in use has stopped growing.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <fstream>
#include <string>

#include "game/game_rules.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MARROWTIDE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MARROWTIDE_SANITIZED 1
#endif
#endif

namespace {

#ifdef MARROWTIDE_SANITIZED
// Sanitized code runs many times slower, and AddressSanitizer holds freed memory back on
// purpose, so there a tenth of the run is enough and LeakSanitizer checks the memory instead.
constexpr int kTicks = 20000;
constexpr bool kCheckResidentMemory = false;
#else
constexpr int kTicks = 200000;
constexpr bool kCheckResidentMemory = true;
#endif
// Every fourth tick's new target is hit.
constexpr int kHits = kTicks / 4;
// Resident memory may grow by less than this between a fifth of the run and its end.
constexpr long kMaxGrowthKb = 2 * 1024;

// VmRSS from /proc/self/status, in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  ADD_FAILURE() << "no VmRSS in /proc/self/status";
  return 0;
}

TEST(Soak, LongPlayKeepsTheScoreExactAndTheMemoryFlat) {
  GameWindow game;
  ASSERT_TRUE(game.form().MediaPlayer1->IsOpen());
  game.PressStart();
  // The clock reading after which a tick shows `shown` and hides `hidden`.
  std::uint32_t readings[5][5];
  for (int shown = 0; shown < 5; ++shown) {
    for (int hidden = 0; hidden < 5; ++hidden) {
      readings[shown][hidden] = ArrangeNextTick(shown, hidden);
    }
  }

  long warm_kb = 0;
  int hits = 0;
  int missed = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    const int shown = tick % 5;
    // Never the target just shown, so that it is up to be hit.
    const int hidden = (shown + 1 + (tick / 5) % 4) % 5;
    SetClockReading(readings[shown][hidden]);
    game.Tick();
    if (tick % 4 == 0) {
      game.ClickTarget(shown);
      ++hits;
      if (game.TargetUp(shown)) ++missed;
    }
    // Paints, shot endings and whatever else is queued, as the event loop does between ticks.
    if (tick % 500 == 0) QCoreApplication::processEvents();
    if (tick == kTicks / 5) warm_kb = ResidentKb();
  }
  QCoreApplication::processEvents();
  const long end_kb = ResidentKb();

  EXPECT_EQ(hits, kHits);
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(Score, kHits);
  EXPECT_EQ(game.form().Label1->Caption(), std::to_string(kHits));
  EXPECT_TRUE(TakeReportedErrors().empty());
  if (kCheckResidentMemory) {
    EXPECT_LT(end_kb - warm_kb, kMaxGrowthKb) << "from " << warm_kb << " kB to " << end_kb << " kB";
  }
}

}  // namespace
