// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The in-process benchmarks, run inside one application object as the game runs, on Qt's
// offscreen platform. Each benchmark measures the game and its floor alternately in the same
// run and writes its rows for ./bench (see results.h); Google Benchmark's own report goes to
// standard output (./bench keeps it in a log).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/loading/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TApplication application(argv[0]);
  Application->Initialize();
  Application->SetTitle("Marrowtide");
  Application->SetDesktopName("marrowtide");
  // A benchmark must never stop at a modal error box: an error ends the run instead.
  Application->OnException = [](const std::exception& error) {
    std::fprintf(stderr, "marrowtide_bench: the game reported an error: %s\n", error.what());
    std::exit(1);
  };
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
