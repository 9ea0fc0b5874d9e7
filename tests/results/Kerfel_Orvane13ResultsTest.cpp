// The decomposition as the result files tell it, checked against a recount of our own: the
// pipeline runs in-process with the solver stand-in, then every conflict pair is judged from
// the final masks and placed end-cuts without the program's checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/IlpTestSupport.h"
#include "run/Kerfel_Orvane13.h"
#include "support/ResultFileParsing.h"
#include "run/global.h"

namespace {

using Pairs = std::set<std::pair<int, int>>;

struct Recount {
  Pairs unresolved;
  Pairs usedStitches;
  bool feasible = true;
  int placed = 0;
  int placedBoxes = 0;
};

// Judges every pair from the final masks and placed end-cuts by the rules of the component's
// model. A conflict pair is resolved when its super-shapes differ in mask or its own end-cut is
// placed. A pair without a candidate of its own has short cycles: third super-shapes k in
// conflict with both whose pairs (i, k) and (j, k) have candidates. A cycle with both of them
// placed resolves the pair when both super-shapes took mask 1, but counts it unresolved when
// they differ, and cannot stand with both at mask 0. The pair sets come from graphs, a separate
// graph construction of the same layout: a whole run releases its own once its models are built.
Recount recount(Kerfel_Orvane13& run, const Kerfel& graphs, int c) {
  Recount r;
  std::map<std::pair<int, int>, bool> placed;  // candidate of a pair -> placed
  for (Endcut* cut : run.m_endCuts[c]) {
    const int a = std::min(cut->getWireId1(), cut->getWireId2()), b = std::max(cut->getWireId1(), cut->getWireId2());
    placed[{a, b}] = cut->getUse();
    if (!cut->getUse()) continue;
    ++r.placed;
    r.placedBoxes += (int)(cut->getBoxIterEnd() - cut->getBoxIterBegin());
  }
  std::map<int, std::set<int>> conflicting;
  for (const auto& [i, j] : graphs.m_conflictSets[c]) {
    conflicting[i].insert(j);
    conflicting[j].insert(i);
  }
  auto isPlaced = [&placed](int a, int b) {
    const auto found = placed.find({std::min(a, b), std::max(a, b)});
    return found != placed.end() && found->second;
  };
  auto mask = [&run, c](int k) { return run.m_DGs[c][k]->getMultiColorFinal(); };
  for (const auto& [i, j] : graphs.m_conflictSets[c]) {
    EXPECT_TRUE(mask(i) == 0 || mask(i) == 1) << "component " << c << " node " << i;
    if (placed.count({i, j})) {
      if (mask(i) == mask(j) && !placed[{i, j}]) r.unresolved.insert({i, j});
      continue;
    }
    bool cycle = false;
    for (int k : conflicting[i]) cycle = cycle || (conflicting[j].count(k) && isPlaced(i, k) && isPlaced(j, k));
    const bool sameMask = mask(i) == mask(j);
    if ((sameMask && !(mask(i) == 1 && cycle)) || (!sameMask && cycle)) r.unresolved.insert({i, j});
    if (mask(i) == 0 && mask(j) == 0 && cycle) r.feasible = false;
  }
  for (const auto& [i, j] : graphs.m_stitchSets[c]) {
    if (mask(i) != mask(j)) r.usedStitches.insert({i, j});
  }
  return r;
}

// Areas of the pieces of the super-shapes that took a mask, in square nanometres.
double maskArea(Kerfel_Orvane13& run, int mask) {
  double area = 0.0;
  for (const DGraph& dg : run.m_DGs) {
    for (mySuperShape* node : dg) {
      if (node->getMultiColorFinal() != mask) continue;
      for (const myBox* piece : node->m_boxes) area += (double)piece->dx() * piece->dy();
    }
  }
  return area;
}

struct ConsistencyCase {
  const char* name;
  int generatorSeed;  // 0: the bundled sample layout
  bool preSelect;
};

void PrintTo(const ConsistencyCase& c, std::ostream* os) { *os << c.name; }

class ResultConsistency : public ::testing::TestWithParam<ConsistencyCase> {
 protected:
  void SetUp() override {
    setenv("KERFEL_SOLVER_TIMELIMIT", "1", 1);
  }
  void TearDown() override { unsetenv("KERFEL_SOLVER_TIMELIMIT"); }

  ilptest::ScopedWorkDir m_dir;
  ilptest::ScopedPathPrefix m_solver{KERFEL_SOURCE_DIR "/solver"};
};

TEST_P(ResultConsistency, EveryConflictPairIsSeparatedCutOrCountedUnresolved) {
  const ConsistencyCase& c = GetParam();
  std::string input = KERFEL_SOURCE_DIR "/data/sample.ascii";
  if (c.generatorSeed != 0) {
    input = "generated.ascii";
    const std::string command = std::string(KERFEL_GEN_BINARY) + " --wires 300 --seed " +
                                std::to_string(c.generatorSeed) + " -o " + input;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  Kerfel_Orvane13 run;
  run.m_libFileName = input;
  run.m_resultFiles["-outlib"] = "out.ascii";
  run.m_resultFiles["-report"] = "report.json";
  run.m_bPreSelect = c.preSelect;
  Kerfel_Orvane13 graphs;
  graphs.m_libFileName = input;
  ::testing::internal::CaptureStdout();
  graphs.readAll();
  graphs.genGraphs();
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStdout();
  run.readAll();
  run.solve();
  const std::string output = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(graphs.m_DGs.size(), run.m_DGs.size());

  const std::string report = ilptest::readFile("report.json");
  int unresolved = 0, usedStitches = 0, placed = 0, placedBoxes = 0, flagged = 0;
  double reported[3] = {0, 0, 0};  // sums of the components' unresolved, used stitches, placed
  for (int comp = 0; comp < (int)run.m_DGs.size(); ++comp) {
    SCOPED_TRACE("component " + std::to_string(comp));
    const Recount r = recount(run, graphs, comp);
    const ComponentCheck& check = run.m_checks[comp];
    EXPECT_EQ(Pairs(check.unresolvedPairs.begin(), check.unresolvedPairs.end()), r.unresolved);
    EXPECT_EQ(Pairs(check.usedStitches.begin(), check.usedStitches.end()), r.usedStitches);
    EXPECT_EQ(check.feasible, r.feasible);

    // The report gives the solver's own c_ and s_ values; a solution that holds more of them
    // at 1 than its masks and end-cuts need (or a row it violates) is flagged.
    const size_t at = report.find("{\"component\": " + std::to_string(comp) + ",");
    ASSERT_NE(at, std::string::npos);
    const double solverUnresolved = resultfiles::reportNumber(report, "unresolved_conflicts", at);
    const double solverStitches = resultfiles::reportNumber(report, "used_stitches", at);
    EXPECT_EQ(resultfiles::reportNumber(report, "placed_end_cuts", at), r.placed);
    EXPECT_EQ(resultfiles::reportNumber(report, "conflict_pairs", at), (double)graphs.m_conflictSets[comp].size());
    EXPECT_EQ(resultfiles::reportNumber(report, "stitch_pairs", at), (double)graphs.m_stitchSets[comp].size());
    const bool agrees = solverUnresolved == r.unresolved.size() && solverStitches == r.usedStitches.size();
    EXPECT_EQ(resultfiles::reportWord(report, "flagged", at), agrees && r.feasible ? "false" : "true");
    flagged += agrees && r.feasible ? 0 : 1;
    reported[0] += solverUnresolved;
    reported[1] += solverStitches;
    reported[2] += r.placed;
    unresolved += (int)r.unresolved.size();
    usedStitches += (int)r.usedStitches.size();
    placed += r.placed;
    placedBoxes += r.placedBoxes;
  }
  const size_t totals = report.find("\"totals\"");
  EXPECT_EQ(resultfiles::reportNumber(report, "unresolved_conflicts", totals), reported[0]);
  EXPECT_EQ(resultfiles::reportNumber(report, "used_stitches", totals), reported[1]);
  EXPECT_EQ(resultfiles::reportNumber(report, "placed_end_cuts", totals), reported[2]);
  EXPECT_EQ(resultfiles::reportNumber(report, "flagged_components", totals), flagged);
  EXPECT_EQ(resultfiles::reportNumber(report, "components", totals), (double)run.m_DGs.size());
  EXPECT_NE(output.find("STAT | # of conflicts = " + std::to_string((int)reported[0]) + "\n"), std::string::npos);
  EXPECT_NE(output.find("STAT | # of stitches = " + std::to_string((int)reported[1]) + "\n"), std::string::npos);
  EXPECT_NE(output.find("STAT | # of end-cuts = " + std::to_string(placed) + "\n"), std::string::npos);
  int warnings = 0;
  for (size_t w = output.find("Warning| component "); w != std::string::npos; w = output.find("Warning| component ", w + 1))
    ++warnings;
  EXPECT_EQ(warnings, flagged) << output;

  // The written masks are the final masks, with one marker per unresolved pair and used stitch.
  const resultfiles::LayoutFile written = resultfiles::parseLayout("out.ascii");
  EXPECT_DOUBLE_EQ(resultfiles::area(written, 1, 0), maskArea(run, 0));
  EXPECT_DOUBLE_EQ(resultfiles::area(written, 1, 1), maskArea(run, 1));
  EXPECT_EQ(written.count(101, 0), placedBoxes);
  EXPECT_EQ(written.count(102, 0), unresolved);
  EXPECT_EQ(written.count(102, 1), usedStitches);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ResultConsistency,
                         ::testing::Values(ConsistencyCase{"Sample", 0, false},
                                           ConsistencyCase{"SamplePreSelected", 0, true},
                                           ConsistencyCase{"Generated1", 1, false},
                                           ConsistencyCase{"Generated2", 2, false},
                                           ConsistencyCase{"Generated3", 3, true}));

}  // namespace
