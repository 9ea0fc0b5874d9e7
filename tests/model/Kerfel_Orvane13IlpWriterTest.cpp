/*
 * Tests the writer of a component's binary program in LP text form. ComponentBuilder adds a
 * component from a plan to the driver, and writeIlpFile writes problem.lp into a scoped working
 * directory. The lines read back must equal the expected ones exactly. Variables appear as x per
 * node, c per pair of the first list, a 0.1-weighted s per pair of the second list, e per
 * candidate and g per short cycle. searchShortEndCutCycle is checked on its own, and its node-id
 * checks by death tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/IlpTestSupport.h"
#include "run/Kerfel_Orvane13.h"

namespace {

using ilptest::ComponentPlan;
using Lines = std::vector<std::string>;

// plan lists the node count, the pairs that get c, the pairs that get s, and the candidates in
// that order. Each candidate has two node ids, a preselected flag and the indices of candidates it
// excludes, and e numbers follow candidate order. A preselected candidate gives its pair no c and
// no rows. A mutual exclusion is written once, as e_0 + e_1 <= 1.
struct WriterCase {
  const char* name;
  ComponentPlan plan;
  Lines expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

// Pair rows force c to 1 when both x agree, both 0 or both 1, unless the pair's e or g terms
// relieve them. The two s rows make s at least |x_a - x_b|. The rows e + x_a - x_b <= 1, taken
// both ways, force x_a = x_b when e is 1. The three g_0 rows make g_0 equal e_0 AND e_2 for
// binaries. With no objective terms, "obj: " and "Subject To" share one line.
const WriterCase kWriterCases[] = {
    {"ExampleComponent",
     {3, {{0, 1}, {1, 2}}, {{0, 2}}, {{1, 2, false, {}}}},
     {"Minimize",
      "obj:  + c_0_1 ",
      " + c_1_2 ",
      " + 0.1 s_0_2 ",
      "Subject To",
      " x_0 + x_1 - c_0_1 <= 1",
      " x_0 + x_1 + c_0_1 >= 1",
      " x_1 + x_2 - c_1_2 - e_0 <= 1",
      " x_1 + x_2 + c_1_2 + e_0 >= 1",
      " x_0 - x_2 - s_0_2 <= 0",
      " x_2 - x_0 - s_0_2 <= 0",
      " e_0 + x_1 - x_2 <= 1",
      " e_0 + x_2 - x_1 <= 1",
      "Bounds",
      " 0 <= c_0_1 <= 1",
      " 0 <= c_1_2 <= 1",
      " 0 <= s_0_2 <= 1",
      " 0 <= x_0 <= 1",
      " 0 <= x_1 <= 1",
      " 0 <= x_2 <= 1",
      " 0 <= e_0 <= 1",
      "Binaries",
      " c_0_1",
      " c_1_2",
      " s_0_2",
      " x_0",
      " x_1",
      " x_2",
      " e_0",
      "End"}},
    {"NoPairs",
     {2, {}, {}, {}},
     {"Minimize", "obj: Subject To", "Bounds", " 0 <= x_0 <= 1", " 0 <= x_1 <= 1", "Binaries", " x_0", " x_1", "End"}},
    {"NoNodes", {0, {}, {}, {}}, {"Minimize", "obj: Subject To", "Bounds", "Binaries", "End"}},
    {"PreselectedCandidateResolvesItsPair",
     {2, {{0, 1}}, {}, {{0, 1, true, {}}}},
     {"Minimize", "obj: Subject To", "Bounds", " 0 <= x_0 <= 1", " 0 <= x_1 <= 1", " 0 <= e_0 <= 1", "Binaries", " x_0",
      " x_1", " e_0", "End"}},
    {"StitchWeightAndExclusionWrittenOnceFromTheLowerId",
     {12, {{0, 10}, {1, 11}}, {{2, 3}}, {{0, 10, false, {1}}, {1, 11, false, {0}}}},
     {"Minimize",
      "obj:  + c_0_10 ",
      " + c_1_11 ",
      " + 0.1 s_2_3 ",
      "Subject To",
      " x_0 + x_10 - c_0_10 - e_0 <= 1",
      " x_0 + x_10 + c_0_10 + e_0 >= 1",
      " x_1 + x_11 - c_1_11 - e_1 <= 1",
      " x_1 + x_11 + c_1_11 + e_1 >= 1",
      " x_2 - x_3 - s_2_3 <= 0",
      " x_3 - x_2 - s_2_3 <= 0",
      " e_0 + e_1 <= 1",
      " e_0 + x_0 - x_10 <= 1",
      " e_0 + x_10 - x_0 <= 1",
      " e_1 + x_1 - x_11 <= 1",
      " e_1 + x_11 - x_1 <= 1",
      "Bounds",
      " 0 <= c_0_10 <= 1",
      " 0 <= c_1_11 <= 1",
      " 0 <= s_2_3 <= 1",
      " 0 <= x_0 <= 1",  " 0 <= x_1 <= 1",  " 0 <= x_2 <= 1", " 0 <= x_3 <= 1", " 0 <= x_4 <= 1", " 0 <= x_5 <= 1",
      " 0 <= x_6 <= 1",  " 0 <= x_7 <= 1",  " 0 <= x_8 <= 1", " 0 <= x_9 <= 1", " 0 <= x_10 <= 1",
      " 0 <= x_11 <= 1", " 0 <= e_0 <= 1",  " 0 <= e_1 <= 1",
      "Binaries",
      " c_0_10", " c_1_11", " s_2_3", " x_0", " x_1", " x_2", " x_3", " x_4", " x_5", " x_6", " x_7", " x_8",
      " x_9", " x_10", " x_11", " e_0", " e_1",
      "End"}},
    // Pair (0, 1) has no candidate of its own; nodes 2 and 3 each close a short cycle with it.
    {"PairWithTwoShortCycles",
     {4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}, {}, {{0, 2, false, {}}, {0, 3, false, {}}, {1, 2, false, {}}, {1, 3, false, {}}}},
     {"Minimize",
      "obj:  + c_0_1 ",
      " + c_0_2 ",
      " + c_0_3 ",
      " + c_1_2 ",
      " + c_1_3 ",
      "Subject To",
      " x_0 + x_1 - c_0_1 - g_0 - g_1 <= 1",
      " x_0 + x_1 + c_0_1 - g_0 - g_1 >= 1",
      " e_0 + e_2 - g_0 <= 1",
      " e_0 - g_0 >= 0",
      " e_2 - g_0 >= 0",
      " e_1 + e_3 - g_1 <= 1",
      " e_1 - g_1 >= 0",
      " e_3 - g_1 >= 0",
      " x_0 + x_2 - c_0_2 - e_0 <= 1",
      " x_0 + x_2 + c_0_2 + e_0 >= 1",
      " x_0 + x_3 - c_0_3 - e_1 <= 1",
      " x_0 + x_3 + c_0_3 + e_1 >= 1",
      " x_1 + x_2 - c_1_2 - e_2 <= 1",
      " x_1 + x_2 + c_1_2 + e_2 >= 1",
      " x_1 + x_3 - c_1_3 - e_3 <= 1",
      " x_1 + x_3 + c_1_3 + e_3 >= 1",
      " e_0 + x_0 - x_2 <= 1",
      " e_0 + x_2 - x_0 <= 1",
      " e_1 + x_0 - x_3 <= 1",
      " e_1 + x_3 - x_0 <= 1",
      " e_2 + x_1 - x_2 <= 1",
      " e_2 + x_2 - x_1 <= 1",
      " e_3 + x_1 - x_3 <= 1",
      " e_3 + x_3 - x_1 <= 1",
      "Bounds",
      " 0 <= c_0_1 <= 1", " 0 <= c_0_2 <= 1", " 0 <= c_0_3 <= 1", " 0 <= c_1_2 <= 1", " 0 <= c_1_3 <= 1",
      " 0 <= x_0 <= 1", " 0 <= x_1 <= 1", " 0 <= x_2 <= 1", " 0 <= x_3 <= 1",
      " 0 <= e_0 <= 1", " 0 <= e_1 <= 1", " 0 <= e_2 <= 1", " 0 <= e_3 <= 1",
      " 0 <= g_0 <= 1", " 0 <= g_1 <= 1",
      "Binaries",
      " c_0_1", " c_0_2", " c_0_3", " c_1_2", " c_1_3", " x_0", " x_1", " x_2", " x_3", " e_0", " e_1", " e_2", " e_3",
      " g_0", " g_1",
      "End"}},
};

class IlpWriterTest : public ::testing::TestWithParam<WriterCase> {
 protected:
  ilptest::ScopedWorkDir m_dir;
  ilptest::ComponentBuilder m_builder;
  Kerfel_Orvane13 m_driver;
};

TEST_P(IlpWriterTest, WritesTheModelLineByLine) {
  const int component = m_builder.add(m_driver, GetParam().plan);
  // Stale content is written first, so the check shows that writeIlpFile replaces problem.lp
  // instead of appending.
  ilptest::writeFile("problem.lp", "stale content of an earlier component\n");
  m_driver.writeIlpFile(component);
  EXPECT_EQ(ilptest::readLines("problem.lp"), GetParam().expected);
  // Every file numbers its cycle variables from 0 again.
  m_driver.writeIlpFile(component);
  EXPECT_EQ(ilptest::readLines("problem.lp"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Components, IlpWriterTest, ::testing::ValuesIn(kWriterCases),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Only the component asked for is written, with its own candidates.
TEST(IlpWriter, WritesTheRequestedComponentOnly) {
  ilptest::ScopedWorkDir dir;
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  // Nothing of this first component appears in the file, and the second component's single node is
  // written as x_0.
  builder.add(driver, {2, {{0, 1}}, {}, {{0, 1, false, {}}}});
  const int second = builder.add(driver, {1, {}, {}, {}});
  driver.writeIlpFile(second);
  EXPECT_EQ(ilptest::readLines("problem.lp"),
            (Lines{"Minimize", "obj: Subject To", "Bounds", " 0 <= x_0 <= 1", "Binaries", " x_0", "End"}));
}

TEST(ShortEndCutCycle, FindsThirdNodesWhoseTwoPairsHaveCandidates) {
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  // Node 2 closes a cycle with (0, 1); node 3 conflicts with both but (1, 3) has no candidate.
  const int c = builder.add(driver, {4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}, {}, {{0, 2, false, {}}, {0, 3, false, {}}, {1, 2, false, {}}}});
  // Seeded with 9 to show that each output vector is cleared before it is filled.
  std::vector<int> thirds{9}, cuts1{9}, cuts2{9};
  // cuts1 and cuts2 hold candidate indices: 0 for (0, 2) and 2 for (1, 2).
  EXPECT_TRUE(driver.searchShortEndCutCycle(c, 0, 1, thirds, cuts1, cuts2));
  EXPECT_EQ(thirds, std::vector<int>{2});
  EXPECT_EQ(cuts1, std::vector<int>{0});
  EXPECT_EQ(cuts2, std::vector<int>{2});
  // For (1, 3), the only node paired with both is 0, and (0, 1) has no candidate, so nothing is
  // found and the vectors are left empty.
  EXPECT_FALSE(driver.searchShortEndCutCycle(c, 1, 3, thirds, cuts1, cuts2));
  EXPECT_TRUE(thirds.empty() && cuts1.empty() && cuts2.empty());
}

TEST(ShortEndCutCycleDeathTest, NodeWhoseDgIdDiffersFromItsPositionStops) {
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  const int c = builder.add(driver, {2, {{0, 1}}, {}, {}});
  std::vector<int> thirds, cuts1, cuts2;
  driver.m_DGs[c][1]->setDgId(5);
  EXPECT_DEATH(driver.searchShortEndCutCycle(c, 0, 1, thirds, cuts1, cuts2), "psushape2->getDgId\\(\\) == id2");
  // Once both nodes hold 5, the first node's check is the one that fires, so it runs before the
  // second node's check.
  driver.m_DGs[c][0]->setDgId(5);
  EXPECT_DEATH(driver.searchShortEndCutCycle(c, 0, 1, thirds, cuts1, cuts2), "psushape1->getDgId\\(\\) == id1");
}

}  // namespace
