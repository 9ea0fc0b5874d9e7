#pragma once
// What a solver knows of how good a component's solution is. A field is empty where the solver
// does not say (a foreign solver's solution file): unknown, which is never taken for "no".
#include <optional>

struct SolutionQuality {
  std::optional<bool> proven;   // the solution reaches the model's optimum
  std::optional<double> bound;  // a lower bound of the optimum
};
