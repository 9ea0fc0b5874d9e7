#pragma once
// The in-process solver of a component's model: simulated annealing over masks and end-cuts in
// which every state satisfies the model's rows, and an exhaustive branch and bound that proves
// the optimum of small models.
#include <chrono>
#include <cstdint>
#include <vector>

#include "model/IlpModel.h"

namespace ilpsearch {

using Clock = std::chrono::steady_clock;

// The time point the given seconds from now, or the clock's end when that lies beyond it.
Clock::time_point deadlineAfter(double seconds);

struct Result {
  std::vector<int> values;  // every variable of the model, auxiliaries completed
  double objective = 0.0;
  bool proven = false;  // the objective is the model's optimum
  double bound = 0.0;   // a lower bound of the optimum known from the search
  bool stopped = false;  // the deadline ended the search before it was done
};

// The result to keep of several runs on one model: the lowest objective; of equal ones the
// first, so that the choice does not depend on which run ended first.
const Result& bestOf(const std::vector<Result>& runs);

// One annealing run of the given number of moves. The same model, seed and moves give the same
// result unless the deadline stops the run first.
Result anneal(const IlpModel& model, std::uint64_t seed, long moves, Clock::time_point deadline);

// Searches every assignment of masks and end-cuts that may beat the incumbent; proves the
// optimum unless more than nodeBudget branches are needed or the deadline passes, in which case
// the best assignment found is returned unproven. A deadline already passed searches nothing.
Result branchAndBound(const IlpModel& model, const Result& incumbent, long nodeBudget, Clock::time_point deadline);

}  // namespace ilpsearch
