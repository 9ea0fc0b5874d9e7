// The in-process solver against exhaustive enumeration, and the result check on the model.
#include <gtest/gtest.h>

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
using ilptest::enumeratedOptimum;
using ilptest::randomPlan;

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
  driver.m_maxConflicts = 1000;  // a limit makes the run check its results
  std::vector<IlpModel> models;  // as they stand before a solution places end-cuts
  for (int k = 0; k < 3; ++k) models.push_back(driver.buildIlpModel(builder.add(driver, randomPlan(random, 6 + k))));
  ::testing::internal::CaptureStdout();
  driver.colorAssignment();
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(driver.m_checks.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    const ComponentCheck& check = driver.m_checks[c];
    EXPECT_TRUE(check.feasible) << check.violation;
    EXPECT_NEAR(check.objective, enumeratedOptimum(models[c]), 1e-9);
    EXPECT_EQ(driver.m_solverFigures[c].unresolved, (int)check.unresolvedPairs.size());
    EXPECT_EQ(driver.m_solverFigures[c].stitches, (int)check.usedStitches.size());
    EXPECT_NE(driver.m_solverFigures[c].header.find("optimality proven = yes"), std::string::npos);
  }
}

// A component beyond the exhaustive search but small enough for the exact solver's nodes: the
// fast path ends with the proven optimum, the same every run.
TEST(IlpSearch, FastPathProvesAComponentBeyondTheExhaustiveSearch) {
  std::string headers[2];
  for (std::string& header : headers) {
    std::mt19937 random(11);
    ilptest::ComponentBuilder builder;
    Kerfel_Orvane13 driver;
    driver.m_solverName = "fast";
    builder.add(driver, randomPlan(random, 80));
    ::testing::internal::CaptureStdout();
    driver.colorAssignment();
    ::testing::internal::GetCapturedStdout();
    const IlpModel& model = driver.modelOf(0);
    ASSERT_GT(model.variables.size(), 300u);  // beyond the exhaustive search
    ASSERT_LE(model.variables.size(), 500u);  // within the exact solver's share
    const ComponentCheck check = driver.checkComponent(0);
    EXPECT_TRUE(check.feasible) << check.violation;
    const ilpsearch::Result optimum = exact::solveExact(model, ilpsearch::anneal(model, 1, 0, kNoDeadline), kNoDeadline);
    ASSERT_TRUE(optimum.proven);
    ASSERT_GT(optimum.objective, 0.0);  // an objective of 0 would be proven without a search
    EXPECT_NEAR(check.objective, optimum.objective, 1e-9);
    header = driver.m_solverFigures[0].header;
  }
  EXPECT_NE(headers[0].find("optimality proven = yes"), std::string::npos) << headers[0];
  EXPECT_EQ(headers[0], headers[1]);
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

// Hand-made models on which branch and bound starts from an incumbent that breaks a row: a proof
// is claimed exactly when an assignment satisfying every row exists.
using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

// Two end-cuts that exclude each other, both placed before solving: the row fails before any
// decision is made.
IlpModel excludedCutsBothPlacedInAdvance() {
  IlpModel model;
  const int x0 = model.addVariable(Kind::Node, 0), x1 = model.addVariable(Kind::Node, 1);
  const int c01 = model.addVariable(Kind::Conflict, 0, 1, 1.0);
  const int e0 = model.addVariable(Kind::Cut, 0, -1, 0.0, true), e1 = model.addVariable(Kind::Cut, 1, -1, 0.0, true);
  model.addRow({{x0, 1}, {x1, 1}, {c01, 1}}, Sense::AtLeast, 1);
  model.addRow({{e0, 1}, {e1, 1}}, Sense::AtMost, 1);
  return model;
}

// Rows on the masks that no assignment satisfies: every branch fails once both masks are set.
IlpModel masksThatContradictEachOther() {
  IlpModel model;
  const int x0 = model.addVariable(Kind::Node, 0), x1 = model.addVariable(Kind::Node, 1);
  model.addRow({{x0, 1}, {x1, -1}}, Sense::AtLeast, 1);
  model.addRow({{x1, 1}, {x0, -1}}, Sense::AtLeast, 1);
  return model;
}

// Feasible, with an optimum of 0 at masks (1, 1); the all-zero incumbent costs 0 as well but
// breaks the first row, so it must not cut the search short.
IlpModel feasibleButNotAtZero() {
  IlpModel model;
  const int x0 = model.addVariable(Kind::Node, 0), x1 = model.addVariable(Kind::Node, 1);
  const int s01 = model.addVariable(Kind::Stitch, 0, 1, 0.1);
  model.addRow({{x0, 1}, {x1, 1}}, Sense::AtLeast, 1);
  model.addRow({{s01, 1}, {x0, -1}, {x1, 1}}, Sense::AtLeast, 0);
  model.addRow({{s01, 1}, {x1, -1}, {x0, 1}}, Sense::AtLeast, 0);
  return model;
}

// The incumbent every search starts from here: masks and free end-cuts 0, auxiliaries completed.
ilpsearch::Result zeroIncumbent(const IlpModel& model) {
  ilpsearch::Result incumbent;
  for (const IlpModel::Variable& variable : model.variables) incumbent.values.push_back(variable.placedInAdvance ? 1 : 0);
  model.completeAuxiliaries(incumbent.values);
  incumbent.objective = model.objectiveValue(incumbent.values);
  return incumbent;
}

struct ProofCase {
  const char* name;
  IlpModel (*build)();
  bool feasible;
};

void PrintTo(const ProofCase& c, std::ostream* out) { *out << c.name; }

const ProofCase kProofCases[] = {
    {"RowFixedBeforeAnyDecisionFails", excludedCutsBothPlacedInAdvance, false},
    {"EveryAssignmentBreaksARow", masksThatContradictEachOther, false},
    {"InfeasibleIncumbentOfAFeasibleModel", feasibleButNotAtZero, true},
};

class BranchAndBoundProof : public ::testing::TestWithParam<ProofCase> {};

TEST_P(BranchAndBoundProof, IsClaimedOnlyForAnAssignmentThatSatisfiesTheRows) {
  const IlpModel model = GetParam().build();
  const ilpsearch::Result incumbent = zeroIncumbent(model);
  ASSERT_NE(model.firstViolatedRow(incumbent.values), -1);
  const ilpsearch::Result result = ilpsearch::branchAndBound(model, incumbent, 1000000, kNoDeadline);
  EXPECT_EQ(result.proven, GetParam().feasible);
  EXPECT_EQ(model.firstViolatedRow(result.values) == -1, GetParam().feasible);
  EXPECT_FALSE(result.stopped);
  if (GetParam().feasible) {
    EXPECT_NEAR(result.objective, enumeratedOptimum(model), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BranchAndBoundProof, ::testing::ValuesIn(kProofCases),
                         [](const ::testing::TestParamInfo<ProofCase>& info) { return std::string(info.param.name); });

}  // namespace
