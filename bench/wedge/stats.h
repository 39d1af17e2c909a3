// Order statistics of a run of timings.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// The nearest-rank percentile (0 < p <= 100).
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

}  // namespace bench
