// How the in-process solver combines and ends its runs: the best of several independent runs is
// kept, a deadline that has passed ends every search at its start, a reannealing run starts
// from the solution it is given, and runs that share one preparation give what runs alone do.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "solvers/IlpSearch.h"
#include "support/IlpTestSupport.h"

namespace {

const auto kNoDeadline = ilpsearch::Clock::time_point::max();
const auto kPassedDeadline = ilpsearch::Clock::time_point::min();

struct BestCase {
  const char* name;
  std::vector<double> objectives;  // of the runs, in run order
  std::size_t kept;
};

void PrintTo(const BestCase& c, std::ostream* out) { *out << c.name; }

class BestOfRuns : public ::testing::TestWithParam<BestCase> {};

TEST_P(BestOfRuns, KeepsTheLowestObjectiveAndTheFirstOfEqualOnes) {
  std::vector<ilpsearch::Result> runs;
  for (double objective : GetParam().objectives) {
    runs.emplace_back();
    runs.back().objective = objective;
  }
  EXPECT_EQ(&ilpsearch::bestOf(runs), &runs[GetParam().kept]);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestOfRuns,
                         ::testing::Values(BestCase{"OneRun", {4.0}, 0}, BestCase{"BestFirst", {1.0, 2.5, 3.0}, 0},
                                           BestCase{"BestLast", {3.0, 2.5, 1.0}, 2},
                                           BestCase{"BestInTheMiddle", {4.0, 0.5, 7.0, 2.0}, 1},
                                           BestCase{"EqualBestGoesToTheFirst", {2.0, 1.1, 1.1, 3.0}, 1},
                                           BestCase{"RoundingNoiseIsATie", {1.0 + 1e-12, 1.0, 5.0}, 0}),
                         [](const ::testing::TestParamInfo<BestCase>& info) { return std::string(info.param.name); });

// A component whose start, improved by single flips, is not its optimum, so that whether the
// moves were made shows in the result.
IlpModel modelWithAPoorStart(Kerfel_Orvane13& driver, ilptest::ComponentBuilder& builder) {
  std::mt19937 random(11);
  ilptest::ComponentPlan plan;
  plan.nodes = 14;
  for (int i = 0; i < plan.nodes; ++i) {
    for (int j = i + 1; j < plan.nodes && j <= i + 3; ++j) {
      if (random() % 100 < 70) {
        plan.conflicts.emplace_back(i, j);
        if (random() % 100 < 50) plan.cuts.push_back({i, j, false, {}});
      } else {
        plan.stitches.emplace_back(i, j);
      }
    }
  }
  return driver.buildIlpModel(builder.add(driver, plan));
}

TEST(PassedDeadline, EndsEverySearchAtItsStart) {
  Kerfel_Orvane13 driver;
  ilptest::ComponentBuilder builder;
  const IlpModel model = modelWithAPoorStart(driver, builder);
  const ilpsearch::Result start = ilpsearch::anneal(model, 3, 0, kNoDeadline);
  const ilpsearch::Result annealed = ilpsearch::anneal(model, 3, 20000, kNoDeadline);
  ASSERT_LT(annealed.objective, start.objective - 1e-9);
  EXPECT_FALSE(start.stopped);
  EXPECT_FALSE(annealed.stopped);

  const ilpsearch::Result stopped = ilpsearch::anneal(model, 3, 20000, kPassedDeadline);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.values, start.values);

  const ilpsearch::Result proven = ilpsearch::branchAndBound(model, start, 1000000, kNoDeadline);
  ASSERT_TRUE(proven.proven);
  ASSERT_LT(proven.objective, start.objective - 1e-9);
  const ilpsearch::Result unproven = ilpsearch::branchAndBound(model, start, 1000000, kPassedDeadline);
  EXPECT_FALSE(unproven.proven);
  EXPECT_TRUE(unproven.stopped);
  EXPECT_EQ(unproven.values, start.values);
}

// Reannealing starts from the solution it is given and never ends above it: from the optimum it
// stays there, from a poor start it improves, and with no time left it keeps the solution as is.
TEST(Reanneal, StartsFromTheGivenSolutionAndNeverEndsAboveIt) {
  Kerfel_Orvane13 driver;
  ilptest::ComponentBuilder builder;
  const IlpModel model = modelWithAPoorStart(driver, builder);
  const ilpsearch::Result start = ilpsearch::anneal(model, 3, 0, kNoDeadline);
  const ilpsearch::Result optimum = ilpsearch::branchAndBound(model, start, 1000000, kNoDeadline);
  ASSERT_TRUE(optimum.proven);
  ASSERT_LT(optimum.objective, start.objective - 1e-9);

  int improved = 0;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const ilpsearch::Result fromOptimum = ilpsearch::reanneal(model, optimum, 0.3, seed, 20000, kNoDeadline);
    EXPECT_NEAR(fromOptimum.objective, optimum.objective, 1e-9) << seed;
    EXPECT_LT(model.firstViolatedRow(fromOptimum.values), 0) << seed;
    const ilpsearch::Result fromStart = ilpsearch::reanneal(model, start, 0.3, seed, 20000, kNoDeadline);
    EXPECT_LE(fromStart.objective, start.objective + 1e-9) << seed;
    EXPECT_LT(model.firstViolatedRow(fromStart.values), 0) << seed;
    improved += fromStart.objective < start.objective - 1e-9 ? 1 : 0;
  }
  EXPECT_GT(improved, 0);

  const ilpsearch::Result stopped = ilpsearch::reanneal(model, optimum, 0.3, 1, 20000, kPassedDeadline);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.values, optimum.values);
}

// Runs of one Annealing, interleaved and repeated, give exactly the results of the free
// functions: no run leaves anything behind in the shared preparation.
TEST(Annealing, RunsSharingThePreparationGiveTheResultsOfRunsAlone) {
  Kerfel_Orvane13 driver;
  ilptest::ComponentBuilder builder;
  const IlpModel model = modelWithAPoorStart(driver, builder);
  const ilpsearch::Result start = ilpsearch::anneal(model, 3, 0, kNoDeadline);
  const ilpsearch::Annealing annealing(model);
  for (int repeat = 0; repeat < 2; ++repeat) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      const ilpsearch::Result fresh = annealing.anneal(seed, 5000, kNoDeadline);
      EXPECT_EQ(fresh.values, ilpsearch::anneal(model, seed, 5000, kNoDeadline).values) << seed;
      const ilpsearch::Result reheated = annealing.reanneal(start, 0.3, seed, 5000, kNoDeadline);
      EXPECT_EQ(reheated.values, ilpsearch::reanneal(model, start, 0.3, seed, 5000, kNoDeadline).values) << seed;
      EXPECT_LT(model.firstViolatedRow(reheated.values), 0) << seed;
    }
  }
}

}  // namespace
