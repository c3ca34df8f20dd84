// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Sound: a hit from the click reaching the form to the first buffer holding the shot handed to the
// device (seen by probes.cpp when the game's audio callback returns).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "bench_window.h"
#include "platform/media/wave_device.h"
#include "probes.h"
#include "results.h"
#include "window/form1.h"

namespace {

using bench::Format;
using bench::Ratio;
using bench::Summarize;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

void SelectDriver(const std::string& driver) {
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  // The disk driver writes what would be heard; keep it in the working directory.
  setenv("SDL_DISKAUDIOFILE", "disk-audio.raw", 1);
}

void SendClick(QWidget* window, const QPointF& at) {
  const QPointF global = window->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
}

// From the press reaching the form's window to the return of the audio callback that first
// handed the device a buffer with the shot in it. Between hits the media player is closed
// and opened again, so each hit starts from silence rather than waiting out the shot; the
// clicks are spread evenly over the device's cycle.
void BM_Hit(benchmark::State& state, const std::string& driver) {
  SelectDriver(driver);
  int frames = 0;
  int rate = 0;
  try {
    // The granted period; this also tells whether the driver works here at all. (Drivers
    // with one default device take one open device at a time, so this one goes first.)
    const WaveDevice granted(MARROWTIDE_GUNSHOT, {});
    frames = granted.DevicePeriodFrames();
    rate = granted.SampleRate();
  } catch (const std::exception& error) {
    state.SkipWithError(("SDL " + driver + ": " + error.what()).c_str());
    SelectDriver("dummy");
    return;
  }
  OpenShownWindow();
  const double period = 1000.0 * frames / rate;
  const int hits = static_cast<int>(state.max_iterations);
  std::vector<double> latency, handled;
  int lost = 0;
  int hit = 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::int64_t spacing_ns = 0;
  {
    const std::vector<std::int64_t> times = probes::RecentCallbackNs();
    std::vector<double> gaps;
    for (std::size_t i = 5; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    spacing_ns = static_cast<std::int64_t>(Summarize(gaps).median);
  }
  for (auto _ : state) {
    Target(0)->SetVisible(true);
    QCoreApplication::processEvents();
    // Each click lands at its own point of the device's cycle, swept evenly over one cycle:
    // the last callback's return plus a fraction of the cycle.
    const std::int64_t previous = probes::LastCallbackNs();
    std::int64_t last = previous;
    while ((last = probes::LastCallbackNs()) == previous) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const std::int64_t phase_ns = spacing_ns * ((hit * 7) % hits) / hits;
    ++hit;
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(last + phase_ns)));
    const QRect box = Box(0);
    probes::ArmSoundProbe();
    const std::int64_t t0 = probes::NowNs();
    SendClick(Form1->Handle(), QPointF(box.center()));
    const std::int64_t t1 = probes::NowNs();
    std::int64_t sounded = 0;
    // Waits asleep, as the game's UI thread would be: a spinning thread here would keep SDL's
    // audio thread waiting for a CPU and lengthen the very latency being measured.
    while ((sounded = probes::FirstSoundNs()) == 0 && probes::NowNs() - t0 < 500'000'000) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (sounded == 0 || Form1->MediaPlayer1->Error() != 0) {
      ++lost;
    } else {
      latency.push_back((sounded - t0) / 1e6);
      handled.push_back((t1 - t0) / 1e3);
      state.SetIterationTime((sounded - t0) / 1e9);
    }
    QCoreApplication::processEvents();
    Form1->MediaPlayer1->Close();
    Form1->MediaPlayer1->Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  CloseWindow();
  SelectDriver("dummy");

  const auto l = Summarize(latency);
  const auto h = Summarize(handled);
  state.counters["median_ms"] = l.median;
  state.counters["max_ms"] = l.max;
  const bool met = lost == 0 && l.max <= period + 1.0;
  WriteRow({bench::kHitOrder, "hit: click -> first shot sample to device (" + driver + ")",
            "median " + Format(l.median, 2) + ", max " + Format(l.max, 2, "ms"),
            "period " + Format(period, 2, "ms"), Ratio(l.max, period) + " max",
            "max <= period + 1 ms", met ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kHitOrder, "hit: click handled (press+release, Play included)",
            Format(h.median, 1, "us"), "-", "-", "-", Verdict::kInfo});
  const std::string name = "hit_" + driver;
  WriteFigure(bench::kHitOrder, name + "_to_sound_median_ms", l.median, "ms", 3);
  WriteFigure(bench::kHitOrder, name + "_to_sound_p90_ms", l.p90, "ms", 3);
  WriteFigure(bench::kHitOrder, name + "_to_sound_max_ms", l.max, "ms", 3);
  WriteFigure(bench::kHitOrder, name + "_period_ms", period, "ms", 3);
  WriteFigure(bench::kHitOrder, name + "_max_over_period", Ratio(l.max, period), "ratio");
  WriteFigure(bench::kHitOrder, name + "_lost", lost, "hits", 0);
  WriteFigure(bench::kHitOrder, name + "_click_handled_us", h.median, "us", 1);
}
BENCHMARK_CAPTURE(BM_Hit, dummy, std::string("dummy"))
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hit, pulseaudio, std::string("pulseaudio"))
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
