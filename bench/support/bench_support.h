#pragma once
// Small helpers the benchmarks share: a monotonic stopwatch and the
// "name: value" output lines.

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

inline void PrintFigure(const char* name, double value, const char* unit = "") {
  std::printf("%s: %.3f%s%s\n", name, value, *unit ? " " : "", unit);
  std::fflush(stdout);
}

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();
