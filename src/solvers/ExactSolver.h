#pragma once
// The exact solver of a component's model: a branch and cut over LP relaxations solved with
// Clp. The relaxation adds, per conflict and stitch pair, a column y = [the two masks differ]
// and rewrites the pair's rows in it; odd-cycle inequalities on the masks and y columns,
// clique inequalities on excluding end-cuts and inequalities of the cycle columns (the
// conjunction of two end-cuts: with the end-cuts that exclude both, and with the triangle of
// masks they keep equal) are separated at every node into one global pool;
// at the root, probing adds implication cuts once those hold. Cuts that stop binding leave the
// relaxation for the pool and come back from it when violated again. Branching takes pseudo-costs,
// tried by strong branching until they are reliable, and annealing between dives looks for
// better incumbents.
// Every bound it reports is computed from the LP duals with interval-safe arithmetic on 0-1
// boxes, so it never exceeds the optimum, whatever the LP's own tolerances. (The probing cuts
// are taken as Cgl derives them, by bound propagation over rows of whole coefficients; only
// cuts of whole coefficients are kept.)
#include <string>

#include "solvers/IlpSearch.h"

namespace exact {

using ilpsearch::Clock;

struct Statistics {
  long nodes = 0;          // branch-and-bound nodes whose relaxation was solved
  double rootBound = 0.0;  // the bound after the root's cutting planes
  int cuts = 0;            // cutting planes added to the relaxation (again when they come back)
  int rows = 0;            // rows of the relaxation when the search ended
};

struct Options {
  long nodeLimit = -1;                // stop after this many nodes; -1: no limit
  Statistics* statistics = nullptr;   // filled when given
  unsigned long seed = 1;             // of the annealing runs during the search
  // A cutting plane that did not bind the relaxations of this many nodes in a row leaves the
  // relaxation for the pool, from which it comes back when violated again.
  int cutAge = 10;
};

// Proves the incumbent optimal or finds a better solution. The result holds every variable's
// value (a solution that satisfies every row), its objective, whether it is proven optimal,
// and a lower bound of the optimum (equal to the objective when proven). An incumbent that
// breaks a row, or has no values, is ignored. End-cuts placed in advance stay placed. When the
// deadline passes before the search starts (the setup of a large model takes seconds), the
// incumbent is returned unproven, bounded by the least objective any values reach.
ilpsearch::Result solveExact(const IlpModel& model, const ilpsearch::Result& incumbent, Clock::time_point deadline,
                             const Options& options = {});

// The whole exact solve of a model: an incumbent annealed as the fast solver's single run does
// (seeded), then the branch and cut, both within the deadline. Fills statistics when given.
ilpsearch::Result solveFromAnnealing(const IlpModel& model, unsigned long seed, Clock::time_point deadline,
                                     Statistics* statistics = nullptr);

// The solution file's header line of a result: its objective, whether optimality is proven and
// the best bound.
std::string solutionHeader(const ilpsearch::Result& result);

}  // namespace exact
