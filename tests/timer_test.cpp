// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The message-driven timer under the game's tick.

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <thread>

#include "platform/components/timer.h"
#include "platform/ground/exceptions.h"

namespace {

TEST(Timer, TicksOnlyWhileEnabledWithAHandler) {
  TTimer timer(nullptr);
  EXPECT_EQ(timer.RemainingTime(), -1);  // enabled, but nothing to call
  int ticks = 0;
  timer.SetInterval(20);
  timer.SetOnTimer([&ticks](TObject*) { ++ticks; });
  EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 2; }, 3000));
  timer.SetEnabled(false);
  EXPECT_EQ(timer.RemainingTime(), -1);
}

TEST(Timer, ZeroIntervalDoesNotRun) {
  TTimer timer(nullptr);
  timer.SetOnTimer([](TObject*) {});
  timer.SetInterval(0);
  EXPECT_EQ(timer.RemainingTime(), -1);
}

TEST(Timer, TimerThatCannotBeHadRaisesNotEnoughTimers) {
  // A thread without an event loop gets no timers from Qt.
  std::string error;
  bool enabled_after = false;
  std::thread([&] {
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetOnTimer([](TObject*) {});
    try {
      timer.SetEnabled(true);
    } catch (const EOutOfResources& e) {
      error = e.what();
    }
    enabled_after = timer.Enabled();
  }).join();
  EXPECT_EQ(error, "Not enough timers available");
  EXPECT_TRUE(enabled_after);
}

}  // namespace
