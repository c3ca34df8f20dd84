// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace bench {

namespace {

// Rows and figures go to the results file as tab-separated lines for ./bench to lay out.
void Append(const std::string& line) {
  const char* path = std::getenv("MARROWTIDE_BENCH_RESULTS");
  // An unset or empty variable sends the line to stdout. The file is opened for appending and
  // closed again for each line, so several programs run in turn can add to it and earlier lines
  // survive a later failure.
  FILE* out = (path != nullptr && *path != '\0') ? std::fopen(path, "a") : stdout;
  if (out == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  std::fputs(line.c_str(), out);
  std::fputc('\n', out);
  if (out != stdout) std::fclose(out);
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "met";
    case Verdict::kMissed:
      return "MISSED";
    case Verdict::kInfo:
      break;
  }
  return "-";
}

}  // namespace

// Makes eight fields separated by tabs, so none of the texts may hold a tab or a line break.
void WriteRow(const Row& row) {
  Append("row\t" + std::to_string(row.order) + "\t" + row.figure + "\t" + row.ours + "\t" +
         row.floor + "\t" + row.ratio + "\t" + row.target + "\t" + VerdictText(row.verdict));
}

void WriteFigure(int order, const std::string& name, double value, const std::string& unit,
                 int decimals) {
  WriteFigure(order, name, Format(value, decimals), unit);
}

void WriteFigure(int order, const std::string& name, const std::string& value,
                 const std::string& unit) {
  // Name, value and unit share the last field, separated by blanks, as in "startup_ms 123.4 ms"; a
  // name with a blank in it would shift the other two.
  Append("fig\t" + std::to_string(order) + "\t" + name + " " + value + " " + unit);
}

std::string Ratio(double ours, double floor) {
  // Written as a negation so that NaN is caught along with zero and negative values.
  if (!(floor > 0)) return "-";
  // Appended rather than "x" + ..., which GCC 12 wrongly warns about (-Wrestrict).
  std::string ratio = "x";
  ratio += Format(ours / floor, 2);
  return ratio;
}

std::string Format(double value, int decimals, const std::string& unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

// Takes its own copy because it sorts. An empty input returns the Summary as it is by default.
Summary Summarize(std::vector<double> values) {
  Summary summary;
  if (values.empty()) return summary;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  summary.count = static_cast<int>(n);
  summary.min = values.front();
  summary.max = values.back();
  // With an even count the two middle values are averaged: 1, 2, 3, 10 gives 2.5.
  summary.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  // Picks a value that was really measured, without interpolation. For n = 15 and 0.25, 3.75
  // rounds up to rank 4, which is index 3. The lower bound of 1 keeps the subtraction from
  // wrapping below zero.
  const auto rank = [&](double fraction) {
    return values[std::min(n - 1,
                           static_cast<std::size_t>(std::max(1.0, std::ceil(fraction * n))) - 1)];
  };
  summary.p25 = rank(0.25);
  summary.p75 = rank(0.75);
  summary.p90 = rank(0.9);
  summary.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  double squares = 0;
  for (double v : values) squares += (v - summary.mean) * (v - summary.mean);
  // Divides by n - 1, the sample form, which is undefined for a single value; that case gives 0.
  summary.stddev = n > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
  return summary;
}

std::string MedianAndIqr(const Summary& summary, int decimals, const std::string& unit) {
  return Format(summary.median, decimals, unit) + ", IQR " + Format(summary.p25, decimals) +
         " to " + Format(summary.p75, decimals);
}

}  // namespace bench
