// bench/benchutil.h: what the in-process benchmarks share: their clock and the median of their
// rounds.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

namespace benchutil {
using Clock = std::chrono::steady_clock;

// The median of the figures (the mean of the middle two for an even count).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace benchutil
