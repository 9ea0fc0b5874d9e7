#pragma once
// What a solver knows of how good a component's solution is. A field is empty where the solver
// does not say (a foreign solver's solution file): unknown, which is never taken for "no".
#include <optional>

struct SolutionQuality {
  std::optional<bool> proven;   // the solution reaches the model's optimum
  std::optional<double> bound;  // a lower bound of the optimum
};

// How far an objective lies above a bound. Objectives are sums of tenths, so a difference within
// rounding is no gap.
inline double gapOf(double objective, double bound) {
  const double gap = objective - bound;
  return gap < 1e-6 ? 0.0 : gap;
}
