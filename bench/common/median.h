// The median of a benchmark's runs: what a run usually takes, unmoved by the
// odd run that the rest of the machine slows down; and the quartiles, between
// which the middle half of the runs lie, to show how far the machine moved
// them.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The value at the share (0 to 1) of the sorted runs, between two runs where
// it falls between them.
inline double quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const double place = share * static_cast<double>(values.size() - 1);
  const auto below = static_cast<size_t>(place);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }
