#include <gtest/gtest.h>

#include <vector>

#include "mpi/Regions.h"

namespace {

// A plan over wires given by their boxes, counted as the ranks count them.
RegionPlan planOf(const vLib::vBox& layout, const std::vector<vLib::vBox>& wires, int ranks, int halo, int bins = 100) {
  CentreCounts counts = emptyCentreCounts(layout, bins);
  for (const vLib::vBox& wire : wires) countCentre(counts, wire);
  return RegionPlan(counts, ranks, halo);
}

// n wires of width 10 in a row along x from x = 0, one every `step`.
std::vector<vLib::vBox> row(int n, int step, int fromX = 0) {
  std::vector<vLib::vBox> wires;
  for (int k = 0; k < n; ++k) wires.emplace_back(fromX + k * step, 0, fromX + k * step + 10, 40);
  return wires;
}

}  // namespace

TEST(Regions, StripsAcrossTheLongerSideBalancedByWires) {
  // 30 wires crowded into the left tenth of a layout 1000 wide (centres 5, 8, .., 92), 10
  // spread over the rest: the cuts of 4 ranks fall right after the 10th, 20th and 30th centre,
  // all in the crowded tenth.
  std::vector<vLib::vBox> wires = row(30, 3);
  for (const vLib::vBox& wire : row(10, 89, 100)) wires.push_back(wire);
  const RegionPlan plan = planOf(vLib::vBox(0, 0, 1000, 40), wires, 4, 0, 1000);
  EXPECT_EQ(plan.cuts(), (std::vector<std::int64_t>{33, 63, 93}));
  // A tall layout is cut across y: a wire high up lies in the last strip only.
  const RegionPlan tall = planOf(vLib::vBox(0, 0, 40, 1000), {vLib::vBox(0, 0, 40, 10), vLib::vBox(0, 990, 40, 1000)}, 2, 0);
  EXPECT_EQ(tall.holders(vLib::vBox(0, 990, 40, 1000)), std::vector<int>{1});
  EXPECT_EQ(tall.holders(vLib::vBox(0, 0, 40, 5)), std::vector<int>{0});
}

TEST(Regions, AWireGoesToEveryRankWhoseRegionWidenedByTheHaloItTouches) {
  // Two ranks, 10 wires 100 apart (centres 5, 105, .., 905): the cut right after the 5th centre.
  const std::vector<vLib::vBox> wires = row(10, 100);
  const int halo = 50;
  const RegionPlan plan = planOf(vLib::vBox(0, 0, 910, 40), wires, 2, halo, 910);
  ASSERT_EQ(plan.cuts(), std::vector<std::int64_t>{406});
  const struct {
    int x1, x2;
    std::vector<int> holders;
  } cases[] = {
      {0, 10, {0}},
      {300, 355, {0}},        // ends 1 short of the cut less the halo
      {300, 356, {0, 1}},     // touches the cut widened by the halo
      {456, 500, {0, 1}},     // from the other side
      {457, 500, {1}},
      {-5000, 5000, {0, 1}},  // spans both
      {2000, 2100, {1}},      // beyond the layout: the outer strips reach to infinity
      {-2100, -2000, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x1);
    EXPECT_EQ(plan.holders(vLib::vBox(c.x1, 0, c.x2, 40)), c.holders);
  }
  // One rank holds everything; empty strips (all wires in one bin) still cover the line.
  EXPECT_EQ(planOf(vLib::vBox(0, 0, 910, 40), wires, 1, halo).holders(wires[3]), std::vector<int>{0});
  const RegionPlan crowded = planOf(vLib::vBox(0, 0, 10, 40), {vLib::vBox(0, 0, 10, 40)}, 3, 0);
  EXPECT_EQ(crowded.regions(), 3);
  EXPECT_FALSE(crowded.holders(vLib::vBox(0, 0, 10, 40)).empty());
}

TEST(Regions, TheHaloCoversTheSpacingAndTheWidestEndCut) {
  RunRules rules;
  EXPECT_GE(haloWidth(rules), rules.minDpDist);
  EXPECT_GE(haloWidth(rules), 2 * rules.minDpDist + rules.maxEcWidth);
  rules.minDpDist = 1000;
  EXPECT_GE(haloWidth(rules), 2 * 1000 + rules.maxEcWidth);
}
