// How the in-process solver combines and ends its runs: the best of several independent runs is
// kept, a shared run whose joined parts break a row falls back to its best part, and a deadline
// that has passed ends every search at its start.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "solvers/IlpSearch.h"
#include "support/IlpTestSupport.h"

namespace {

using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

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

// Nodes a, b and c, in this breadth-first order, so that two parts get {a} and {b, c}. The hard
// row x_a + x_b >= 1 holds at the start, where every mask is 1 (the start cannot see what c costs
// a and b), and in each part on its own; but each part then sets its own side of the row to 0,
// so the joined masks break the row, and no end-cut can mend it.
struct SplitRowModel {
  IlpModel model;
  int a, b, c;
};

SplitRowModel splitRowModel(double costOfAZero, double costOfBZero) {
  SplitRowModel m;
  IlpModel& model = m.model;
  m.a = model.addVariable(Kind::Node, 0);
  m.b = model.addVariable(Kind::Node, 1);
  m.c = model.addVariable(Kind::Node, 2);
  // The first dependent of a leads to b, so that b comes before c in the order.
  const int ab = model.addVariable(Kind::Stitch, 0, 1, 0.25);
  model.addRow({{m.a, 1}, {m.b, -1}, {ab, -1}}, Sense::AtMost, 0);
  model.addRow({{m.b, 1}, {m.a, -1}, {ab, -1}}, Sense::AtMost, 0);
  // The cost of a mask 0: 1 - x <= u.
  const auto costOfZero = [&model](int node, int k, double cost) {
    const int u = model.addVariable(Kind::Conflict, k, k, cost);
    model.addRow({{node, 1}, {u, 1}}, Sense::AtLeast, 1);
  };
  costOfZero(m.a, 0, costOfAZero);
  costOfZero(m.b, 1, costOfBZero);
  costOfZero(m.c, 2, 5.0);
  // A conflict with c costs 2 when the masks are equal.
  for (const auto& [node, k] : {std::pair<int, int>{m.a, 0}, {m.b, 1}}) {
    const int conflict = model.addVariable(Kind::Conflict, k, 2, 2.0);
    model.addRow({{node, 1}, {m.c, 1}, {conflict, -1}}, Sense::AtMost, 1);
    model.addRow({{node, 1}, {m.c, 1}, {conflict, 1}}, Sense::AtLeast, 1);
  }
  model.addRow({{m.a, 1}, {m.b, 1}}, Sense::AtLeast, 1);
  return m;
}

struct FallbackCase {
  const char* name;
  double costOfAZero, costOfBZero;
  std::vector<int> masks;  // of a, b and c: the better part's
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class SharedRunFallback : public ::testing::TestWithParam<FallbackCase> {};

// The joined masks (0, 0, 1) would cost 2.5 and break the row; the parts' results cost 3.25 and
// 3.75, the better of them being the optimum.
TEST_P(SharedRunFallback, KeepsTheBestPartWhenTheJoinBreaksARow) {
  const FallbackCase& c = GetParam();
  const SplitRowModel m = splitRowModel(c.costOfAZero, c.costOfBZero);
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ilpsearch::SharedAnneal run(m.model, seed, 2000, 2);
    ASSERT_EQ(run.parts(), 2);
    std::vector<std::thread> threads;
    for (int part = 0; part < run.parts(); ++part) {
      threads.emplace_back([&run, part]() { run.runPart(part, kNoDeadline); });
    }
    for (std::thread& thread : threads) thread.join();
    const ilpsearch::Result result = run.join();
    EXPECT_EQ(m.model.firstViolatedRow(result.values), -1);
    EXPECT_EQ((std::vector<int>{result.values[m.a], result.values[m.b], result.values[m.c]}), c.masks);
    EXPECT_NEAR(result.objective, 3.25, 1e-9);
    EXPECT_NEAR(result.objective, m.model.objectiveValue(result.values), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedRunFallback,
                         ::testing::Values(FallbackCase{"FirstPartBetter", 1.0, 1.5, {0, 1, 1}},
                                           FallbackCase{"SecondPartBetter", 1.5, 1.0, {1, 0, 1}}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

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

  ilpsearch::SharedAnneal sharedStart(model, 3, 0, 2);
  ilpsearch::SharedAnneal sharedStopped(model, 3, 20000, 2);
  for (int part = 0; part < 2; ++part) {
    sharedStart.runPart(part, kNoDeadline);
    sharedStopped.runPart(part, kPassedDeadline);
  }
  const ilpsearch::Result joinedStart = sharedStart.join();
  const ilpsearch::Result joinedStopped = sharedStopped.join();
  EXPECT_FALSE(joinedStart.stopped);
  EXPECT_TRUE(joinedStopped.stopped);
  EXPECT_EQ(joinedStopped.values, joinedStart.values);

  const ilpsearch::Result proven = ilpsearch::branchAndBound(model, start, 1000000, kNoDeadline);
  ASSERT_TRUE(proven.proven);
  ASSERT_LT(proven.objective, start.objective - 1e-9);
  const ilpsearch::Result unproven = ilpsearch::branchAndBound(model, start, 1000000, kPassedDeadline);
  EXPECT_FALSE(unproven.proven);
  EXPECT_TRUE(unproven.stopped);
  EXPECT_EQ(unproven.values, start.values);
}

}  // namespace
