#pragma once
// The decomposition of one component judged against its integer program: the final masks
// and placed end-cuts are fixed, every row that involves only them must hold, and the
// smallest conflict, stitch and cycle values that satisfy the other rows give the objective.
#include <string>
#include <utility>
#include <vector>

#include "model/SolutionQuality.h"

struct ComponentCheck {
  bool feasible = true;
  std::string violation;  // the first row found violated, in LP notation
  std::vector<std::pair<int, int>> unresolvedPairs;  // conflict pairs whose c_ must be 1
  std::vector<std::pair<int, int>> usedStitches;     // stitch pairs whose s_ must be 1
  double objective = 0.0;
};

// What the solver's own solution file said of a component.
struct SolverFigures {
  bool read = false;
  int unresolved = 0;  // c_ variables at 1
  int stitches = 0;    // s_ variables at 1
  std::string header;  // the solution's first line, as the solver wrote it
  SolutionQuality quality;  // what the solver knows of the optimum
};
