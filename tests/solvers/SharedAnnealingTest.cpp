// The annealing run that several processes share, its processes played one after another in
// this test: every process ends with the same result, which satisfies every row and comes near
// a run alone's, the processes of a phase change decisions of their own parts only, rows that
// their changes break together are rare, and the run is repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/LpReader.h"
#include "solvers/IlpSearch.h"

namespace {

using ilpsearch::SharedAnnealing;

struct SharedRun {
  std::vector<ilpsearch::Result> results;  // per process
  int sharedChanges = 0;  // decisions that two processes changed in one phase
  int repairs = 0;        // rows repaired by the first process's merges
};

// The run on the given processes, each phase's changes of all of them taken by every one in
// process order, as the processes of a run exchange them.
SharedRun sharedRun(const IlpModel& model, std::uint64_t seed, long moves, int processes) {
  std::vector<std::unique_ptr<SharedAnnealing>> process;
  for (int p = 0; p < processes; ++p) process.push_back(std::make_unique<SharedAnnealing>(model, seed, moves, p, processes));
  SharedRun run;
  for (int phase = 0; phase < SharedAnnealing::kPhases; ++phase) {
    std::vector<SharedAnnealing::Change> changes;
    std::vector<int> changedBy(model.variables.size(), -1);
    for (int p = 0; p < processes; ++p) {
      for (const SharedAnnealing::Change& change : process[p]->runPhase(phase)) {
        if (changedBy[change.variable] >= 0) ++run.sharedChanges;
        changedBy[change.variable] = p;
        changes.push_back(change);
      }
    }
    for (const auto& each : process) each->merge(changes);
  }
  for (const auto& each : process) run.results.push_back(each->result());
  run.repairs = process.front()->repairs();
  return run;
}

IlpModel generatedModel() { return readLpFile(std::string(KERFEL_TEST_DATA) + "/models/gen_w1k_default.lp"); }

TEST(SharedAnnealing, EveryProcessEndsWithTheSameResultWhichSatisfiesEveryRow) {
  const IlpModel model = generatedModel();
  const long moves = 60 * model.nodeCount();
  const double alone = ilpsearch::anneal(model, 3, moves, ilpsearch::Clock::time_point::max()).objective;
  ASSERT_GT(ilpsearch::anneal(model, 3, 0, ilpsearch::Clock::time_point::max()).objective, alone * 1.2);
  for (const int processes : {1, 2, 3, 4}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const SharedRun run = sharedRun(model, 3, moves, processes);
    EXPECT_EQ(run.sharedChanges, 0);
    EXPECT_LE(run.repairs, 5);  // rare, even with parts of 150 nodes
    const ilpsearch::Result& first = run.results.front();
    EXPECT_EQ(model.firstViolatedRow(first.values), -1);
    for (const ilpsearch::Result& result : run.results) {
      EXPECT_EQ(result.values, first.values);
      EXPECT_EQ(result.objective, first.objective);
    }
    // Far below the construction's objective (a run of no moves: 243.7) and near a run alone's
    // (181.2): parts of about 150 nodes, with four processes, lose most to their borders.
    EXPECT_LT(first.objective, alone * 1.03);
    EXPECT_EQ(sharedRun(model, 3, moves, processes).results.front().values, first.values);
  }
}

}  // namespace
