// Every in-process solver counts each component it solves once, on any number of threads, so
// that the progress lines of the colour assignment can show the share done.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run/WorkCounter.h"
#include "solvers/Solver.h"
#include "support/IlpTestSupport.h"

namespace {

struct SolverCase {
  const char* solver;
  int threads;
};

class SolverProgress : public ::testing::TestWithParam<SolverCase> {};

TEST_P(SolverProgress, CountsEveryComponentSolvedOnce) {
  Kerfel_Orvane13 driver;
  ilptest::ComponentBuilder builder;
  std::mt19937 random(7);
  builder.add(driver, ilptest::ComponentPlan{});  // no node at all
  for (int nodes : {3, 8, 20, 40}) builder.add(driver, ilptest::randomPlan(random, nodes));
  std::vector<const IlpModel*> models;
  for (int c = 0; c < (int)driver.m_DGs.size(); ++c) models.push_back(&driver.modelOf(c));

  WorkCounter solved;
  solved.add(3);  // left from an earlier stage
  solved.start((long long)models.size());
  SolverSettings settings;
  settings.threads = GetParam().threads;
  settings.timeLimit = 5;
  settings.solved = &solved;
  const std::vector<Solution> solutions = makeSolver(GetParam().solver, settings)->solveAll(models);
  ASSERT_EQ(solutions.size(), models.size());
  EXPECT_EQ(solved.done(), (long long)models.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverProgress,
                         ::testing::Values(SolverCase{"fast", 1}, SolverCase{"fast", 2}, SolverCase{"exact", 1},
                                           SolverCase{"exact", 2}),
                         [](const ::testing::TestParamInfo<SolverCase>& info) {
                           return std::string(info.param.solver) + std::to_string(info.param.threads);
                         });

}  // namespace
