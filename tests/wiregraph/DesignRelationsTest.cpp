/*
 * Builds small layouts with TestLayout, runs generateLGs and checks what it records: conflict
 * links between wires and between their boxes by distance against MINDPLDIST, touch links inside a
 * wire, component ids and m_cmpCount, power-rail flags from the share of the layout's extent, and
 * the LG lists, which depend on m_simLg. Each case builds its own layout before one generateLGs
 * call.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/LayoutFixture.h"
#include "run/global.h"

namespace {

using BoxSet = vLib::vFlatSet<myBox*>;

struct PairCase {
  std::string name;
  myBox other;  // the second wire's box; the first wire is (0, 0)-(1000, 20)
  bool conflict;
};

// A gap of exactly M gives no conflict while M - 1 does; in the diagonal cases the nearest corners
// matter, e.g. (1000, 20) to (1090, 110) is 90 by 90, about 127 apart.
TEST(DesignRelations, ConflictOfTwoWiresFollowsTheBoxDistance) {
  const int m = MINDPLDIST;
  const std::vector<PairCase> cases = {
      {"gap of M", myBox(0, 20 + m, 1000, 40 + m), false},
      {"gap of M - 1", myBox(0, 20 + m - 1, 1000, 40 + m - 1), true},
      {"touching", myBox(1000, 0, 2000, 20), true},
      {"diagonal 90 by 90 (distance 127)", myBox(1090, 110, 2000, 200), false},
      {"diagonal 80 by 80 (distance 113)", myBox(1080, 100, 2000, 200), true},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestLayout layout;
    myShape* s = layout.addWire({myBox(0, 0, 1000, 20)});
    myShape* t = layout.addWire({c.other});
    layout.design.generateLGs();

    EXPECT_EQ(s->m_conflictShapes.count(t) == 1, c.conflict);
    EXPECT_EQ(t->m_conflictShapes.count(s) == 1, c.conflict);
    EXPECT_EQ(s->m_realBoxes[0]->m_conflictBoxes.count(t->m_realBoxes[0]) == 1, c.conflict);
    EXPECT_EQ(t->m_realBoxes[0]->m_conflictBoxes.count(s->m_realBoxes[0]) == 1, c.conflict);
    // Two conflicting wires end in one component, two unrelated ones in two.
    EXPECT_EQ(layout.design.m_cmpCount, c.conflict ? 1 : 2);
    EXPECT_EQ(s->getCmpId() == t->getCmpId(), c.conflict);
  }
}

// Four stacked boxes, all within MINDPLDIST of each other: each box links to the first close
// box of the other wire, and the links come from both sides, so only a2-b2 stays unlinked.
TEST(DesignRelations, BoxLinksToTheFirstCloseBoxOfEachOtherWire) {
  TestLayout layout;
  myShape* s = layout.addWire({myBox(0, 0, 100, 10), myBox(0, 10, 100, 20)});
  myShape* t = layout.addWire({myBox(0, 40, 100, 50), myBox(0, 50, 100, 60)});
  layout.design.generateLGs();
  myBox* a1 = s->m_realBoxes[0];
  myBox* a2 = s->m_realBoxes[1];
  myBox* b1 = t->m_realBoxes[0];
  myBox* b2 = t->m_realBoxes[1];

  EXPECT_EQ(a1->m_conflictBoxes, (BoxSet{b1, b2}));
  EXPECT_EQ(a2->m_conflictBoxes, (BoxSet{b1}));
  EXPECT_EQ(b1->m_conflictBoxes, (BoxSet{a1, a2}));
  EXPECT_EQ(b2->m_conflictBoxes, (BoxSet{a1}));
  EXPECT_EQ(a1->m_touchBoxes, (BoxSet{a2}));
  EXPECT_EQ(a2->m_touchBoxes, (BoxSet{a1}));
  EXPECT_EQ(b1->m_touchBoxes, (BoxSet{b2}));
}

// Both boxes of the first wire have zero height or zero width; though the other wire lies 10
// above, the test expects no links and separate components.
TEST(DesignRelations, BoxesWithoutAreaGetNoRelations) {
  TestLayout layout;
  myShape* flat = layout.addWire({myBox(0, 0, 100, 0), myBox(100, 0, 100, 50)});
  myShape* other = layout.addWire({myBox(0, 10, 100, 30)});
  layout.design.generateLGs();

  EXPECT_TRUE(flat->m_conflictShapes.empty());
  EXPECT_TRUE(other->m_conflictShapes.empty());
  for (myBox* box : flat->m_realBoxes) {
    EXPECT_TRUE(box->m_conflictBoxes.empty());
    EXPECT_TRUE(box->m_touchBoxes.empty());
  }
  EXPECT_EQ(layout.design.m_cmpCount, 2);
  EXPECT_NE(flat->getCmpId(), other->getCmpId());
}

TEST(DesignRelations, SingleWireIsAPowerRail) {
  TestLayout layout;
  // The only wire spans the whole layout extent, 0..50 by 0..20, so it reaches the share a rail
  // needs.
  myShape* wire = layout.addWire({myBox(0, 0, 50, 20)});
  layout.design.generateLGs();
  EXPECT_TRUE(wire->getIsVDDGND());
}

// The layout spans 0..1000 both ways; a rail needs 64 % of the width or of the height.
TEST(DesignRelations, PowerRailNeedsSixtyFourPercentOfTheLayout) {
  TestLayout layout;
  // Two corner wires stretch the layout extent to 0..1000 in both directions, making the
  // thresholds 640; the case boxes lie inside and leave it unchanged.
  layout.addWire({myBox(0, 0, 10, 10)});
  layout.addWire({myBox(990, 990, 1000, 1000)});
  struct RailCase {
    myBox box;
    bool rail;
  };
  const std::vector<RailCase> cases = {
      {myBox(100, 500, 740, 520), true},   // dx = 640
      {myBox(100, 500, 739, 520), false},  // dx = 639
      {myBox(500, 100, 520, 740), true},   // dy = 640
      {myBox(500, 100, 520, 739), false},  // dy = 639
  };
  std::vector<myShape*> wires;
  for (const RailCase& c : cases) wires.push_back(layout.addWire({c.box}));
  layout.design.generateLGs();
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(wires[i]->getIsVDDGND(), cases[i].rail) << "case " << i;
}

// Wires 0-2 and 1-3 conflict, wire 4 stands alone.
TEST(DesignRelations, ComponentsAndLayoutGraphListsDependOnTheSimplificationLevel) {
  struct LevelCase {
    int simLg;
    std::vector<std::vector<int>> lists;  // wire ids per LG list
  };
  const std::vector<LevelCase> cases = {
      {0, {{0, 1, 2, 3, 4}}},
      {1, {{0, 2}, {1, 3}, {4}}},
      {2, {{0, 2}, {1, 3}, {4}}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("simlg " + std::to_string(c.simLg));
    TestLayout layout;
    // m_simLg must be set before generateLGs. At level 0 all five wires land in one list counted
    // as one component; from level 1 on each conflict group has its own list, wires 0 and 2 lying
    // 50 apart vertically, as do 1 and 3.
    layout.design.m_simLg = c.simLg;
    layout.addWire({myBox(0, 0, 100, 20)});
    layout.addWire({myBox(5000, 0, 5100, 20)});
    layout.addWire({myBox(0, 70, 100, 90)});
    layout.addWire({myBox(5000, 70, 5100, 90)});
    layout.addWire({myBox(9000, 0, 9100, 20)});
    layout.design.generateLGs();

    ASSERT_EQ(layout.design.m_cmpCount, (int)c.lists.size());
    ASSERT_EQ(layout.design.m_LGs.size(), c.lists.size());
    for (size_t k = 0; k < c.lists.size(); ++k) {
      std::vector<int> ids;
      for (size_t i = 0; i < layout.design.m_LGs[k].size(); ++i) {
        myShape* wire = layout.design.m_LGs[k][i];
        ids.push_back(wire->getWireId());
        // A wire's component id is the index of its list, and its LG id is its position in that
        // list.
        EXPECT_EQ(wire->getCmpId(), (int)k);
        EXPECT_EQ(wire->getLgId(), (int)i);
      }
      EXPECT_EQ(ids, c.lists[k]);
    }
  }
}

}  // namespace
