#pragma once
// What the fast solver's plan tells of one component's search, for processes that make its
// single annealing run together (see ilpsearch::SharedAnnealing).
#include <cstddef>
#include <cstdint>

#include "model/IlpModel.h"
#include "solvers/IlpSearch.h"
#include "solvers/Solver.h"

namespace fastsolver {

// Whether the plan (without "-timelimit", on one thread) searches a component of the given
// nodes and variables by one annealing run and nothing after it: no exhaustive search, no
// further runs, no exact step.
bool annealedInOneRun(long nodes, std::size_t variables);
// The moves of that run.
long movesOfOneRun(long nodes, std::size_t variables);
// The seed of that run of the component (by its number) under the run's seed.
std::uint64_t seedOfOneRun(unsigned long seed, int component);
// The solution the fast solver gives of the model from the run's result.
Solution solutionOfRun(const IlpModel& model, ilpsearch::Result result);

}  // namespace fastsolver
