// What the watch benches print of a burst of programs started at once: when they were
// examined, and how long each was held meanwhile.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace bench {

struct BurstTimes {
  std::chrono::steady_clock::time_point begun;
  /// When each program's start returned.
  std::vector<std::chrono::steady_clock::time_point> started;
  /// When each was first examined; none when it never was.
  std::vector<std::optional<std::chrono::steady_clock::time_point>> examined;
  /// The longest stall each program reported, in microseconds; none without a report.
  std::vector<std::optional<double>> stalls;
};

inline void PrintBurst(const BurstTimes& burst, const char* stallNote) {
  const auto ms = [](auto span) { return std::chrono::duration<double, std::milli>(span).count(); };
  size_t examined = 0;
  double lagSum = 0;
  double lagMax = 0;
  double last = 0;
  for (size_t i = 0; i < burst.started.size(); ++i) {
    if (i >= burst.examined.size() || !burst.examined[i]) continue;
    ++examined;
    const double lag = ms(*burst.examined[i] - burst.started[i]);
    lagSum += lag;
    lagMax = std::max(lagMax, lag);
    last = std::max(last, ms(*burst.examined[i] - burst.begun));
  }
  size_t reports = 0;
  double stallSum = 0;
  double stallMax = 0;
  for (const auto& stall : burst.stalls) {
    if (!stall) continue;
    ++reports;
    stallSum += *stall / 1000;
    stallMax = std::max(stallMax, *stall / 1000);
  }
  const double startedIn = burst.started.empty() ? 0 : ms(burst.started.back() - burst.begun);
  std::printf(
      "burst  %zu programs, all started %.0f ms after the first start; %zu examined, the last %.0f ms after the "
      "first start; from each program's start to its examination %.0f ms on average, %.0f ms at most; longest "
      "stall per program %.1f ms on average, %.1f ms at most (%zu reports; %s)\n",
      burst.started.size(), startedIn, examined, last, examined ? lagSum / examined : 0.0, lagMax,
      reports ? stallSum / reports : 0.0, stallMax, reports, stallNote);
  std::fflush(stdout);
}

}  // namespace bench
