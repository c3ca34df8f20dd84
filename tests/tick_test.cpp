// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// One tick: the clock restarts the random sequence, one draw brings a target up, the next
// takes one down.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/ground/random.h"
#include "support/game_window.h"

namespace {

TEST(Tick, ShowsOneDrawThenHidesTheNext) {
  GameWindow game;
  game.PressStart();
  game.form().Image4->SetVisible(true);  // slot 3 up before the tick
  ArrangeNextTick(1, 3);
  game.Tick();
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(game.TargetUp(slot), slot == 1) << "slot " << slot;
  }
}

TEST(Tick, UpTargetStaysUpUntilAHideDrawPicksIt) {
  GameWindow game;
  game.PressStart();
  ArrangeNextTick(2, 0);
  game.Tick();
  ArrangeNextTick(4, 1);
  game.Tick();
  EXPECT_TRUE(game.TargetUp(2));
  EXPECT_TRUE(game.TargetUp(4));
  ArrangeNextTick(4, 2);
  game.Tick();
  EXPECT_FALSE(game.TargetUp(2));
  EXPECT_TRUE(game.TargetUp(4));
}

TEST(Tick, SameSlotDrawnTwiceEndsDownEvenIfItWasUp) {
  for (bool up_before : {false, true}) {
    SCOPED_TRACE(up_before ? "up before" : "down before");
    GameWindow game;
    game.PressStart();
    game.Target(2)->SetVisible(up_before);
    ArrangeNextTick(2, 2);
    game.Tick();
    for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(game.TargetUp(slot)) << "slot " << slot;
  }
}

TEST(Tick, EveryTickReadsTheClockAgain) {
  GameWindow game;
  game.PressStart();
  int readings = 0;
  SetRandomizeClock([&readings] { return static_cast<std::uint32_t>(++readings); });
  for (int i = 0; i < 3; ++i) game.Tick();
  EXPECT_EQ(readings, 3);
}

// The pearson statistic of `counts` against an even spread.
double ChiSquare(const std::array<int, 5>& counts, int total) {
  const double expected = total / 5.0;
  double sum = 0;
  for (int count : counts) sum += (count - expected) * (count - expected) / expected;
  return sum;
}

TEST(Tick, EachSlotIsDrawnAboutEquallyOftenByBothDraws) {
  // Clock readings as a running game takes them: nanoseconds, one tick period apart, for
  // both ends of the slider. The bound is chi-square with 4 degrees of freedom at p = 0.001.
  constexpr int kTicks = 20000;
  constexpr double kBound = 18.47;
  for (std::uint64_t period_ns : {1000000000ull, 500000000ull, 733000000ull}) {
    SCOPED_TRACE(period_ns);
    std::array<int, 5> shown{};
    std::array<int, 5> hidden{};
    std::uint64_t now_ns = 123456789012ull;
    for (int tick = 0; tick < kTicks; ++tick, now_ns += period_ns) {
      const auto reading = static_cast<std::uint32_t>(now_ns);
      SetRandomizeClock([reading] { return reading; });
      Randomize();
      ++shown[Random(5)];
      ++hidden[Random(5)];
    }
    EXPECT_LT(ChiSquare(shown, kTicks), kBound);
    EXPECT_LT(ChiSquare(hidden, kTicks), kBound);
  }
  SetRandomizeClock({});
}

TEST(Random, DrawsStayInRange) {
  Randomize();
  for (int i = 0; i < 1000; ++i) {
    const int draw = Random(5);
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, 4);
  }
  EXPECT_EQ(Random(0), 0);
}

}  // namespace
