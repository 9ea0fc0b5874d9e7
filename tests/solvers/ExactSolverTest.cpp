// The exact solver against enumeration and the exhaustive branch and bound, its bounds when
// stopped early, and hand-made models of known optimum.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solvers/ExactSolver.h"
#include "solvers/IlpSearch.h"
#include "support/IlpTestSupport.h"
#include "run/Kerfel_Orvane13.h"

namespace {

using ilptest::ComponentPlan;

const auto kNoDeadline = ilpsearch::Clock::time_point::max();
constexpr double kTolerance = 1e-9;

// Some end-cuts of the plan made to exclude each other three by three, so that exclusions
// form cliques as well as chains.
ComponentPlan withExclusionTriangles(ComponentPlan plan, std::mt19937& random) {
  const auto exclude = [&plan](std::size_t a, std::size_t b) {
    std::vector<int>& list = plan.cuts[a].excluded;
    if (std::find(list.begin(), list.end(), (int)b) == list.end()) list.push_back((int)b);
  };
  for (std::size_t a = 0; a + 2 < plan.cuts.size(); a += 3) {
    if (random() % 2 != 0 || plan.cuts[a].used || plan.cuts[a + 1].used || plan.cuts[a + 2].used) continue;
    for (std::size_t p : {a, a + 1, a + 2}) {
      for (std::size_t q : {a, a + 1, a + 2}) {
        if (p != q) exclude(p, q);
      }
    }
  }
  return plan;
}

// The solution stored in the driver as masks and placed end-cuts, judged by the result check.
ComponentCheck checkStored(Kerfel_Orvane13& driver, int component, const std::vector<int>& values) {
  const IlpModel& model = driver.modelOf(component);
  ::testing::internal::CaptureStdout();
  for (int v = 0; v < (int)values.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    if (variable.kind == IlpModel::Kind::Node) driver.m_DGs[component][variable.first]->setMultiColorFinal(values[v]);
    if (variable.kind == IlpModel::Kind::Cut) driver.m_endCuts[component][variable.first]->setUse(values[v] == 1);
  }
  ::testing::internal::GetCapturedStdout();
  return driver.checkComponent(component);
}

void expectProvenOptimum(const IlpModel& model, const ilpsearch::Result& result, double optimum) {
  EXPECT_TRUE(result.proven);
  EXPECT_NEAR(result.objective, optimum, kTolerance);
  EXPECT_NEAR(result.bound, optimum, kTolerance);
  EXPECT_EQ(model.firstViolatedRow(result.values), -1);
  EXPECT_NEAR(model.objectiveValue(result.values), result.objective, kTolerance);
}

TEST(ExactSolver, ProvesTheEnumeratedOptimumOfRandomModels) {
  std::mt19937 random(16);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, withExclusionTriangles(ilptest::randomPlan(random, 4 + round % 5), random));
    const IlpModel& model = driver.modelOf(c);
    const double optimum = ilptest::enumeratedOptimum(model);

    // From a poor incumbent (the annealer's start) and from none at all.
    const ilpsearch::Result poor = ilpsearch::anneal(model, round, 0, kNoDeadline);
    const ilpsearch::Result exact = exact::solveExact(model, poor, kNoDeadline);
    expectProvenOptimum(model, exact, optimum);
    expectProvenOptimum(model, exact::solveExact(model, ilpsearch::Result{}, kNoDeadline), optimum);

    const ComponentCheck check = checkStored(driver, c, exact.values);
    EXPECT_TRUE(check.feasible) << check.violation;
    EXPECT_NEAR(check.objective, optimum, kTolerance);
  }
}

TEST(ExactSolver, AgreesWithTheExhaustiveSearchOnLargerModels) {
  std::mt19937 random(1600);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, withExclusionTriangles(ilptest::randomPlan(random, 14 + 2 * round), random));
    const IlpModel& model = driver.modelOf(c);
    const ilpsearch::Result annealed = ilpsearch::anneal(model, round, 2000, kNoDeadline);
    const ilpsearch::Result exhaustive = ilpsearch::branchAndBound(model, annealed, 50000000, kNoDeadline);
    ASSERT_TRUE(exhaustive.proven);
    expectProvenOptimum(model, exact::solveExact(model, annealed, kNoDeadline), exhaustive.objective);
  }
}

// Stopped after a few nodes, the solver still returns a solution that satisfies every row and
// a bound that does not exceed the optimum; it claims a proof only with the bound at its
// objective.
TEST(ExactSolver, BoundNeverExceedsTheOptimumWhenStoppedEarly) {
  std::mt19937 random(161);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, withExclusionTriangles(ilptest::randomPlan(random, 24 + round), random));
    const IlpModel& model = driver.modelOf(c);
    const ilpsearch::Result poor = ilpsearch::anneal(model, round, 0, kNoDeadline);
    const double optimum = exact::solveExact(model, poor, kNoDeadline).objective;
    for (long nodes : {0L, 1L, 2L, 5L, 20L}) {
      exact::Statistics statistics;
      exact::Options options;
      options.nodeLimit = nodes;
      options.statistics = &statistics;
      const ilpsearch::Result early = exact::solveExact(model, poor, kNoDeadline, options);
      EXPECT_LE(statistics.nodes, nodes);
      EXPECT_LE(early.bound, optimum + kTolerance);
      EXPECT_GE(early.objective, optimum - kTolerance);
      EXPECT_LE(early.objective, poor.objective + kTolerance);
      EXPECT_EQ(model.firstViolatedRow(early.values), -1);
      if (early.proven) {
        EXPECT_NEAR(early.bound, early.objective, kTolerance);
      }
      if (nodes > 0) {
        EXPECT_LE(statistics.rootBound, optimum + kTolerance);
      }
    }
  }
}

// Not stopped by the deadline, the search is repeatable: the same model, incumbent and seed
// give the same solution after the same number of nodes, however the annealing runs between
// dives fared.
TEST(ExactSolver, SameModelIncumbentAndSeedGiveTheSameSearch) {
  std::mt19937 random(173);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, withExclusionTriangles(ilptest::randomPlan(random, 40 + 8 * round), random));
    const IlpModel& model = driver.modelOf(c);
    const ilpsearch::Result poor = ilpsearch::anneal(model, round, 0, kNoDeadline);
    exact::Statistics first, second;
    exact::Options options;
    options.seed = 5;
    options.statistics = &first;
    const ilpsearch::Result once = exact::solveExact(model, poor, kNoDeadline, options);
    options.statistics = &second;
    const ilpsearch::Result again = exact::solveExact(model, poor, kNoDeadline, options);
    EXPECT_TRUE(once.proven);
    EXPECT_EQ(once.values, again.values);
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.cuts, second.cuts);
  }
}

// Cutting planes that stop binding leave the relaxation, and come back when a later solution
// violates them or a node's starting basis needs them. However soon they leave, the search
// proves the optimum of the search that keeps them all, bounds it from below when stopped
// early, and repeats itself for a seed; leaving at once keeps fewer rows.
TEST(ExactSolver, CuttingPlanesLeavingTheRelaxationKeepTheSearchExact) {
  std::mt19937 random(175);
  exact::Options keepingAll;
  keepingAll.cutAge = std::numeric_limits<int>::max();
  long nodes = 0, rowsLeavingAtOnce = 0, rowsKeptAll = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, withExclusionTriangles(ilptest::randomPlan(random, 60 + 20 * round), random));
    const IlpModel& model = driver.modelOf(c);
    const ilpsearch::Result poor = ilpsearch::anneal(model, round, 0, kNoDeadline);
    exact::Statistics kept;
    keepingAll.statistics = &kept;
    const ilpsearch::Result reference = exact::solveExact(model, poor, kNoDeadline, keepingAll);
    ASSERT_TRUE(reference.proven);
    rowsKeptAll += kept.rows;
    for (int age : {0, 2}) {
      SCOPED_TRACE("cut age " + std::to_string(age));
      exact::Statistics first, second, early;
      exact::Options options;
      options.cutAge = age;
      options.statistics = &first;
      const ilpsearch::Result once = exact::solveExact(model, poor, kNoDeadline, options);
      expectProvenOptimum(model, once, reference.objective);
      options.statistics = &second;
      const ilpsearch::Result again = exact::solveExact(model, poor, kNoDeadline, options);
      EXPECT_EQ(once.values, again.values);
      EXPECT_EQ(first.nodes, second.nodes);
      EXPECT_EQ(first.cuts, second.cuts);
      EXPECT_EQ(first.rows, second.rows);
      options.statistics = &early;
      options.nodeLimit = first.nodes / 2;
      const ilpsearch::Result stopped = exact::solveExact(model, poor, kNoDeadline, options);
      EXPECT_LE(stopped.bound, reference.objective + kTolerance);
      EXPECT_EQ(model.firstViolatedRow(stopped.values), -1);
      if (age == 0) {
        nodes += first.nodes;
        rowsLeavingAtOnce += first.rows;
      }
    }
  }
  // Enough nodes for planes to leave and come back.
  EXPECT_GT(nodes, 100);
  EXPECT_LT(rowsLeavingAtOnce, rowsKeptAll);
}

// The model's trivial solution: masks and end-cuts at 0, every other variable at the smallest
// value its rows allow.
ilpsearch::Result trivialSolution(const IlpModel& model) {
  ilpsearch::Result trivial;
  trivial.values.assign(model.variables.size(), 0);
  model.completeAuxiliaries(trivial.values);
  trivial.objective = model.objectiveValue(trivial.values);
  return trivial;
}

// A deadline passed before the search starts: no relaxation, no annealing; the incumbent comes
// back as it was (or, without one, the annealer's constructed solution), unproven, with the
// least reachable objective as its finite bound.
TEST(ExactSolver, DeadlinePassedBeforeTheSetupReturnsTheIncumbentAsItIs) {
  std::mt19937 random(162);
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  // Without end-cuts placed in advance, whose cycles may need masks at 1, the trivial solution
  // satisfies every row.
  ComponentPlan plan = ilptest::randomPlan(random, 400);
  for (ComponentPlan::Cut& cut : plan.cuts) cut.used = false;
  const IlpModel& model = driver.modelOf(builder.add(driver, withExclusionTriangles(plan, random)));
  const ilpsearch::Result trivial = trivialSolution(model);
  ASSERT_EQ(model.firstViolatedRow(trivial.values), -1);
  // Far from the best: any annealing would improve it.
  ASSERT_GT(trivial.objective, ilpsearch::anneal(model, 5, 0, kNoDeadline).objective);
  const auto passed = ilpsearch::Clock::now() - std::chrono::seconds(1);
  for (const ilpsearch::Result& incumbent : {trivial, ilpsearch::Result{}}) {
    SCOPED_TRACE(incumbent.values.empty() ? "without an incumbent" : "from the trivial solution");
    exact::Statistics statistics;
    exact::Options options;
    options.statistics = &statistics;
    const ilpsearch::Result stopped = exact::solveExact(model, incumbent, passed, options);
    EXPECT_FALSE(stopped.proven);
    EXPECT_EQ(statistics.nodes, 0);
    EXPECT_EQ(stopped.bound, model.lowestObjective());
    EXPECT_EQ(model.firstViolatedRow(stopped.values), -1);
    EXPECT_NEAR(model.objectiveValue(stopped.values), stopped.objective, kTolerance);
    if (!incumbent.values.empty()) {
      EXPECT_EQ(stopped.values, incumbent.values);
    }
  }
}

struct KnownCase {
  const char* name;
  ComponentPlan plan;
  double optimum;
};

void PrintTo(const KnownCase& c, std::ostream* out) { *out << c.name; }

const KnownCase kKnownCases[] = {
    {"NoPairs", {3, {}, {}, {}}, 0.0},
    {"OddConflictCycle", {5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}, {}, {}}, 1.0},
    {"CompleteFour", {4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, {}, {}}, 2.0},
    {"TriangleResolvedByItsCandidate", {3, {{0, 1}, {0, 2}, {1, 2}}, {}, {{0, 1, false, {}}}}, 0.0},
    {"TriangleWithCandidatePlacedInAdvance", {3, {{0, 1}, {0, 2}, {1, 2}}, {}, {{0, 1, true, {}}}}, 0.0},
    // Three triangles whose only candidates exclude each other: one of them can be placed.
    {"ExcludingCandidates",
     {9,
      {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {3, 5}, {4, 5}, {6, 7}, {6, 8}, {7, 8}},
      {},
      {{0, 1, false, {1, 2}}, {3, 4, false, {0, 2}}, {6, 7, false, {0, 1}}}},
     2.0},
    // The odd cycle 0-1-2 opened by splitting node 0 into 0 and 3 joined by a stitch.
    {"StitchOpensAnOddCycle", {4, {{0, 1}, {1, 2}, {2, 3}}, {{0, 3}}, {}}, 0.1},
    {"StitchesAgainstAConflict", {3, {{0, 2}}, {{0, 1}, {1, 2}}, {}}, 0.1},
    // Both candidates around the pair (0, 1) are placed in advance, so its short cycle is
    // placed: the pair is free only with both masks at 1, and masks 0 and 0 break its rows.
    // Nodes 3 and 4 then pay one conflict either way.
    {"PlacedShortCycleNeedsMasksOne",
     {5, {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {3, 4}, {0, 4}}, {}, {{0, 2, true, {}}, {1, 2, true, {}}}},
     1.0},
};

class KnownOptimum : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownOptimum, IsProven) {
  const KnownCase& c = GetParam();
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  const IlpModel& model = driver.modelOf(builder.add(driver, c.plan));
  ASSERT_NEAR(ilptest::enumeratedOptimum(model), c.optimum, kTolerance);
  const ilpsearch::Result poor = ilpsearch::anneal(model, 3, 0, kNoDeadline);
  expectProvenOptimum(model, exact::solveExact(model, poor, kNoDeadline), c.optimum);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnownOptimum, ::testing::ValuesIn(kKnownCases),
                         [](const ::testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

}  // namespace
