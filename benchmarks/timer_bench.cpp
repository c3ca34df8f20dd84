// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Tick accuracy: the spread of the periods of the game's timer (TTimer) at the fastest pace,
// 500 ms, against a plain Qt precise timer and a Qt coarse timer at 500 ms, all three running
// in the same event loop over the same seconds.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/components/timer.h"
#include "probes.h"
#include "results.h"

namespace {

using bench::Format;
using bench::Ratio;
using bench::Summarize;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

// Three timers run in one event loop, and each handler appends a nanosecond stamp to its own
// vector. Only the TTimer's handler ends the loop, so the two Qt timers stop being sampled
// wherever they stand at that moment. The stamps then become periods and the periods summaries,
// which feed both the readable rows and the named figures.
constexpr int kInterval = 500;
constexpr int kPeriods = 20;

// Turns n stamps in nanoseconds into n - 1 gaps in milliseconds: 1,000,000,000 followed by
// 1,500,200,000 gives 500.2. Counting from 1 means an empty or single-stamp list yields no
// periods.
std::vector<double> Periods(const std::vector<std::int64_t>& ticks) {
  std::vector<double> periods;
  for (std::size_t i = 1; i < ticks.size(); ++i) periods.push_back((ticks[i] - ticks[i - 1]) / 1e6);
  return periods;
}

void BM_TimerAccuracy(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::int64_t> game, precise, coarse;
    QEventLoop loop;
    TTimer timer(nullptr);
    // Kept off during setup, so that its first period begins beside those of the Qt timers and not
    // here.
    timer.SetEnabled(false);
    timer.SetInterval(kInterval);
    timer.SetOnTimer([&](TObject*) {
      game.push_back(probes::NowNs());
      // The start stamp is already in the vector, so more than 20 entries means 21 stamps, which
      // make 20 periods.
      if (game.size() > kPeriods) loop.quit();
    });
    QTimer qt_precise;
    qt_precise.setTimerType(Qt::PreciseTimer);
    qt_precise.setInterval(kInterval);
    QObject::connect(&qt_precise, &QTimer::timeout, [&] { precise.push_back(probes::NowNs()); });
    QTimer qt_coarse;
    qt_coarse.setTimerType(Qt::CoarseTimer);
    qt_coarse.setInterval(kInterval);
    QObject::connect(&qt_coarse, &QTimer::timeout, [&] { coarse.push_back(probes::NowNs()); });
    // All three start together; the first tick of each comes one period later.
    const std::int64_t started = probes::NowNs();
    timer.SetEnabled(true);
    qt_precise.start();
    qt_coarse.start();
    // The Qt timers tick only once the loop runs, so this stamp still comes first in their
    // vectors, and the first period is measured from it.
    game.push_back(started);
    precise.push_back(started);
    coarse.push_back(started);
    loop.exec();

    const auto g = Summarize(Periods(game));
    const auto p = Summarize(Periods(precise));
    const auto c = Summarize(Periods(coarse));
    state.counters["stddev_ms"] = g.stddev;
    const double g_spread = g.max - g.min;
    const double p_spread = p.max - p.min;
    WriteRow({bench::kTimerOrder, "tick period at 500 ms (TTimer, Qt::PreciseTimer)",
              Format(g.min, 2) + "/" + Format(g.median, 2) + "/" + Format(g.max, 2, "ms"),
              Format(p.min, 2) + "/" + Format(p.median, 2) + "/" + Format(p.max, 2, "ms") +
                  " QTimer precise",
              Ratio(g_spread, p_spread) + " spread", "min/median/max; spread ~ Qt's",
              Verdict::kInfo});
    WriteRow({bench::kTimerOrder,
              "tick period stddev at 500 ms (" + std::to_string(kPeriods) + " periods)",
              Format(g.stddev, 3, "ms"),
              Format(p.stddev, 3, "ms") + " precise, " + Format(c.stddev, 3, "ms") + " coarse", "-",
              "-", Verdict::kInfo});
    for (const auto& [name, s] : {std::pair{"tick_period", g}, std::pair{"qt_precise_period", p},
                                  std::pair{"qt_coarse_period", c}}) {
      // The name is a char pointer, which cannot be joined to a literal with +, hence the
      // std::string.
      const std::string n = name;
      WriteFigure(bench::kTimerOrder, n + "_min_ms", s.min, "ms", 3);
      WriteFigure(bench::kTimerOrder, n + "_median_ms", s.median, "ms", 3);
      WriteFigure(bench::kTimerOrder, n + "_max_ms", s.max, "ms", 3);
      WriteFigure(bench::kTimerOrder, n + "_stddev_ms", s.stddev, "ms", 3);
    }
    WriteFigure(bench::kTimerOrder, "tick_periods_measured", g.count, "periods", 0);
    // Manual timing takes seconds: from the start stamp to the last TTimer tick, about 20 * 0.5 =
    // 10.
    state.SetIterationTime((game.back() - game.front()) / 1e9);
  }
}
BENCHMARK(BM_TimerAccuracy)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
