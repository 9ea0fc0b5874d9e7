// The in-process solver against exhaustive enumeration, and the result check on the model.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "solvers/IlpSearch.h"
#include "support/IlpTestSupport.h"
#include "run/Kerfel_Orvane13.h"

namespace {

using ilptest::ComponentPlan;

// A random component: conflicts between nearby nodes (so triangles and short cycles occur),
// stitches, and candidates on some conflict pairs, a few excluding each other or placed in advance.
ComponentPlan randomPlan(std::mt19937& random, int nodes) {
  ComponentPlan plan;
  plan.nodes = nodes;
  auto chance = [&random](int percent) { return (int)(random() % 100) < percent; };
  for (int i = 0; i < nodes; ++i) {
    for (int j = i + 1; j < nodes && j <= i + 3; ++j) {
      if (chance(60)) {
        plan.conflicts.emplace_back(i, j);
        if (chance(60)) plan.cuts.push_back({i, j, chance(10), {}});
      } else if (chance(30)) {
        plan.stitches.emplace_back(i, j);
      }
    }
  }
  for (std::size_t a = 0; a + 1 < plan.cuts.size(); ++a) {
    const std::size_t b = a + 1;
    if (!plan.cuts[a].used && !plan.cuts[b].used && chance(30)) {
      plan.cuts[a].excluded.push_back((int)b);
      plan.cuts[b].excluded.push_back((int)a);
    }
  }
  return plan;
}

// The smallest objective over every mask and end-cut assignment that satisfies the rows.
double enumeratedOptimum(const IlpModel& model) {
  std::vector<int> free;
  for (int v = 0; v < (int)model.variables.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    if (variable.kind == IlpModel::Kind::Node || (variable.kind == IlpModel::Kind::Cut && !variable.placedInAdvance)) {
      free.push_back(v);
    }
  }
  double best = std::numeric_limits<double>::infinity();
  for (long mask = 0; mask < (1L << free.size()); ++mask) {
    std::vector<int> values(model.variables.size(), 0);
    for (int v = 0; v < (int)values.size(); ++v) values[v] = model.variables[v].placedInAdvance ? 1 : 0;
    for (std::size_t k = 0; k < free.size(); ++k) values[free[k]] = (int)((mask >> k) & 1);
    model.completeAuxiliaries(values);
    if (model.firstViolatedRow(values) < 0) best = std::min(best, model.objectiveValue(values));
  }
  return best;
}

const auto kNoDeadline = ilpsearch::Clock::time_point::max();

TEST(IlpSearch, FindsTheEnumeratedOptimumOfRandomModels) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    const int c = builder.add(driver, randomPlan(random, 4 + round % 5));
    const IlpModel model = driver.buildIlpModel(c);
    const double optimum = enumeratedOptimum(model);
    SCOPED_TRACE("round " + std::to_string(round));

    const ilpsearch::Result annealed = ilpsearch::anneal(model, round, 5000, kNoDeadline);
    EXPECT_EQ(model.firstViolatedRow(annealed.values), -1);
    EXPECT_NEAR(annealed.objective, optimum, 1e-9);

    // Annealing in two parts on two threads joins them into a state that satisfies every row;
    // the parts run one after another, last first, join the same.
    ilpsearch::SharedAnneal inParallel(model, round, 5000, 2);
    std::vector<std::thread> threads;
    for (int part = 0; part < inParallel.parts(); ++part) {
      threads.emplace_back([&inParallel, part]() { inParallel.runPart(part, kNoDeadline); });
    }
    for (std::thread& thread : threads) thread.join();
    const ilpsearch::Result joined = inParallel.join();
    EXPECT_EQ(model.firstViolatedRow(joined.values), -1);
    EXPECT_NEAR(joined.objective, model.objectiveValue(joined.values), 1e-9);
    ilpsearch::SharedAnneal oneAfterAnother(model, round, 5000, 2);
    for (int part = oneAfterAnother.parts() - 1; part >= 0; --part) oneAfterAnother.runPart(part, kNoDeadline);
    EXPECT_EQ(oneAfterAnother.join().values, joined.values);

    // Branch and bound from a poor incumbent still proves the optimum.
    const ilpsearch::Result poor = ilpsearch::anneal(model, round, 0, kNoDeadline);
    const ilpsearch::Result exact = ilpsearch::branchAndBound(model, poor, 1000000, kNoDeadline);
    EXPECT_TRUE(exact.proven);
    EXPECT_NEAR(exact.objective, optimum, 1e-9);
    EXPECT_EQ(model.firstViolatedRow(exact.values), -1);
  }
}

// The whole fast path on a driver: results stored like a read-back, figures and check agree.
TEST(IlpSearch, FastPathStoresAProvenOptimumThatPassesTheCheck) {
  std::mt19937 random(7);
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  driver.m_solverName = "fast";
  for (int k = 0; k < 3; ++k) builder.add(driver, randomPlan(random, 6 + k));
  ::testing::internal::CaptureStdout();
  driver.colorAssignment();
  ::testing::internal::GetCapturedStdout();
  for (int c = 0; c < 3; ++c) {
    const ComponentCheck check = driver.checkComponent(c);
    EXPECT_TRUE(check.feasible) << check.violation;
    EXPECT_NEAR(check.objective, enumeratedOptimum(driver.modelOf(c)), 1e-9);
    EXPECT_EQ(driver.m_solverFigures[c].unresolved, (int)check.unresolvedPairs.size());
    EXPECT_EQ(driver.m_solverFigures[c].stitches, (int)check.usedStitches.size());
    EXPECT_NE(driver.m_solverFigures[c].header.find("optimality proven = yes"), std::string::npos);
  }
}

struct CheckCase {
  const char* name;
  ComponentPlan plan;
  std::vector<int> masks;
  std::vector<bool> placed;
  bool feasible;
  std::string violation;
  int unresolved;
  int stitches;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Triangle 0-1-2 with candidates on (0, 2) and (1, 2): a short cycle of the pair (0, 1).
const ComponentPlan kTriangle = {3, {{0, 1}, {0, 2}, {1, 2}}, {}, {{0, 2, false, {}}, {1, 2, false, {}}}};

const CheckCase kCheckCases[] = {
    {"PlacedCycleResolvesMaskOne", kTriangle, {1, 1, 1}, {true, true}, true, "", 0, 0},
    {"PlacedCycleForbidsMaskZero", kTriangle, {0, 0, 0}, {true, true}, false, "x_0 + x_1 + c_0_1 - g_0 >= 1", 1, 0},
    {"CandidateBetweenUnequalMasks", kTriangle, {0, 1, 1}, {true, false}, false, "e_0 + x_2 - x_0 <= 1", 1, 0},
    {"SameMasksWithoutCandidates", kTriangle, {0, 0, 0}, {false, false}, true, "", 3, 0},
    {"ExcludedCandidatesBothPlaced",
     {3, {{0, 1}, {1, 2}}, {{0, 2}}, {{0, 1, false, {1}}, {1, 2, false, {0}}}},
     {0, 0, 1}, {true, true}, false, "e_0 + e_1 <= 1", 0, 1},
    {"MaskOutsideTheModel", {2, {{0, 1}}, {}, {}}, {2, 0}, {}, false, "0 <= x_0 <= 1", 0, 0},
};

class ResultCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ResultCheck, EvaluatesTheRowsOfTheModel) {
  const CheckCase& c = GetParam();
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  const int component = builder.add(driver, c.plan);
  driver.modelOf(component);  // the model as it stands before a solution is stored
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < (int)c.masks.size(); ++k) driver.m_DGs[component][k]->setMultiColorFinal(c.masks[k]);
  ::testing::internal::GetCapturedStdout();
  for (std::size_t l = 0; l < c.placed.size(); ++l) driver.m_endCuts[component][l]->setUse(c.placed[l]);
  const ComponentCheck check = driver.checkComponent(component);
  EXPECT_EQ(check.feasible, c.feasible);
  EXPECT_EQ(check.violation, c.violation);
  EXPECT_EQ((int)check.unresolvedPairs.size(), c.unresolved);
  EXPECT_EQ((int)check.usedStitches.size(), c.stitches);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResultCheck, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
