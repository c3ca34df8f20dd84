// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Figures as both harnesses hand them to ./bench: table rows and one-line figures, each with
// a number that places it in the printed table, appended to the file named by
// MARROWTIDE_BENCH_RESULTS (standard output when unset).

#pragma once

#include <string>
#include <vector>

namespace bench {

// Where a figure stands among the table's rows, top to bottom.
enum Order {
  kSoundStartupOrder = 1,
  kSoundHitOrder = 2,
  kSoundIdleOrder = 3,
  kRunningOrder = 4,
  kClickToPhotonOrder = 5,
  kFirstPaintOrder = 30,
  kDecodeOrder = 40,
  kTickOrder = 50,
  kTickAreaOrder = 60,
  kTimerOrder = 110,
};

// How a row compares with its target.
enum class Verdict { kMet, kMissed, kInfo };

struct Row {
  int order = 0;
  std::string figure;  // what is measured
  std::string ours;    // the game's value, with its unit
  std::string floor;   // the floor's value, with its unit, or "-"
  std::string ratio;   // "x1.07" or "-"
  std::string target;  // what it should be, or "-"
  Verdict verdict = Verdict::kInfo;
};

// Appends a table row.
void WriteRow(const Row& row);
// Appends a machine-readable figure: "name value unit".
void WriteFigure(int order, const std::string& name, double value, const std::string& unit,
                 int decimals = 2);
void WriteFigure(int order, const std::string& name, const std::string& value,
                 const std::string& unit);

// "x1.07"; "-" when the floor is not positive.
std::string Ratio(double ours, double floor);
// `value` with `decimals` decimals and the unit after a space.
std::string Format(double value, int decimals, const std::string& unit = {});

// Order statistics of a sample (quartiles by the nearest rank); all zero for an empty one.
struct Summary {
  double min = 0;
  double p25 = 0;
  double median = 0;
  double p75 = 0;
  double p90 = 0;
  double max = 0;
  double mean = 0;
  double stddev = 0;
  int count = 0;
};
Summary Summarize(std::vector<double> values);

// "1.23 unit, IQR 1.10-1.30": the median and the interquartile range.
std::string MedianAndIqr(const Summary& summary, int decimals, const std::string& unit = {});

}  // namespace bench
