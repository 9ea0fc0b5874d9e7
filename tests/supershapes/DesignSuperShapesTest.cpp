/*
 * Tests decomposition-graph generation, super-shape grouping and the stitch rules of the run on
 * small scenes built by SuperShapeScene. Each test adds wires and their pieces, links conflicts
 * between wires or pieces by hand, registers components, and then calls one Design method:
 * generateDGs, shape2Sushape, canIntroStitch, canIntroStitch_DPL, isLongEnough or bIsConflict.
 * Table-driven tests build a fresh scene for every row, so rows share no state, and SCOPED_TRACE
 * names the row that failed. Box sizes are chosen against the 1000 x 1000 layout the scene uses,
 * where the long and thin thresholds are 640 and 24.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SuperShapeScene.h"

namespace {

// The wire each super-shape of a graph was built from, by position in `wires`.
std::vector<int> wiresOf(const DGraph& dg, const std::vector<myShape*>& wires) {
  // Each super-shape is matched to a wire by comparing the owner of its first box against every
  // entry of `wires`. A super-shape whose owner is not listed adds no id, so the result can be
  // shorter than the graph. front() requires every super-shape to hold at least one box.
  std::vector<int> ids;
  for (const mySuperShape* s : dg) {
    for (size_t w = 0; w < wires.size(); ++w)
      if (s->m_boxes.front()->getMyShape() == wires[w]) ids.push_back((int)w);
  }
  return ids;
}

// needed[i] chooses between a wire that enters the decomposition graphs and one that is set aside.
// simLg is copied into the run's m_simLg before generation. Rows 4 to 6 differ only in simLg: at 2
// and 1 the set-aside middle wire splits the chain into two graphs, while at 0 wires 0 and 2 stay
// in one graph.
struct ChainCase {
  const char* name;
  bool needed[3];
  int simLg;
  std::vector<std::vector<int>> graphs;  // wires of each decomposition graph
};

// Three wires in a chain of conflicts, 0 - 1 - 2; the outer two do not conflict.
const ChainCase kChainCases[] = {
    {"all set aside", {false, false, false}, 2, {}},
    {"one needed wire", {false, true, false}, 2, {{1}}},
    {"all needed", {true, true, true}, 2, {{0, 1, 2}}},
    {"middle set aside splits", {true, false, true}, 2, {{0}, {2}}},
    {"middle set aside splits at level 1", {true, false, true}, 1, {{0}, {2}}},
    {"middle set aside, level 0 keeps one graph", {true, false, true}, 0, {{0, 2}}},
};

// A new scene per row keeps the wires, ids and graphs of one row from leaking into the next.
TEST(DesignSuperShapes, SubComponentsOfAChain) {
  for (const ChainCase& c : kChainCases) {
    SCOPED_TRACE(c.name);
    SuperShapeScene scene;
    scene.run.m_simLg = c.simLg;
    std::vector<myShape*> wires;
    for (int i = 0; i < 3; ++i) {
      // The wires are stacked 100 apart in y, 100 x 40 each, so they touch nothing. The only
      // relations between them are the two conflicts added below.
      const Rect r{0, 100 * i, 100, 100 * i + 40};
      wires.push_back(c.needed[i] ? scene.wire({r}) : scene.setAsideWire(r));
    }
    SuperShapeScene::conflict(wires[0], wires[1]);
    SuperShapeScene::conflict(wires[1], wires[2]);
    scene.component(wires);

    // The qualified call runs Design's own generateDGs and skips virtual dispatch to any override
    // in the run's class.
    scene.run.Design::generateDGs();

    // The count is asserted first, because the loop below indexes m_DGs by the expected graphs and
    // would read past its end on a mismatch.
    ASSERT_EQ(scene.run.m_DGs.size(), c.graphs.size());
    for (size_t g = 0; g < c.graphs.size(); ++g) EXPECT_EQ(wiresOf(scene.run.m_DGs[g], wires), c.graphs[g]);
  }
}

TEST(DesignSuperShapes, GraphsFollowComponentOrderAndIdsCreationOrder) {
  SuperShapeScene scene;
  myShape* single = scene.wire({{0, 0, 100, 40}});
  // A wire with no pieces still links `single` and `apart` into one component, but it adds no
  // super-shape. The first graph therefore has three entries: one for `single` and one for each
  // piece of `apart`.
  myShape* empty = scene.wire({});
  myShape* apart = scene.wire({{0, 100, 100, 140}, {300, 100, 400, 140}});  // two pieces, not touching
  SuperShapeScene::conflict(single, empty);
  SuperShapeScene::conflict(empty, apart);
  scene.component({single, empty, apart});
  myShape* later = scene.wire({{0, 900, 100, 940}});
  scene.component({later});

  scene.run.Design::generateDGs();

  ASSERT_EQ(scene.run.m_DGs.size(), 2u);
  const DGraph& first = scene.run.m_DGs[0];
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]->m_boxes, std::vector<myBox*>{single->m_myBoxes[0]});
  EXPECT_EQ(first[1]->m_boxes, std::vector<myBox*>{apart->m_myBoxes[0]});
  EXPECT_EQ(first[2]->m_boxes, std::vector<myBox*>{apart->m_myBoxes[1]});
  ASSERT_EQ(scene.run.m_DGs[1].size(), 1u);
  // Ids are collected over all graphs in order and must read 1 to 4, so numbering follows creation
  // across components and does not restart per graph.
  std::vector<int> ids;
  for (const DGraph& dg : scene.run.m_DGs)
    for (const mySuperShape* s : dg) ids.push_back(s->getUniqueId());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(scene.run.m_nextSuperShapeId, 5);
  // The relations ran at the end of construction.
  EXPECT_EQ(first[0]->m_wire, single);
}

// The rule is only ever asked about pieces 0 and 1. Any further piece in `pieces` just changes the
// geometry around the joint.
struct StitchCase {
  const char* name;
  std::vector<Rect> pieces;  // of one wire; the rule is asked for pieces 0 and 1
  std::string seenBy0;       // conflicting boxes: '0', '1' pieces of a neighbour, 'r' a real box
  std::string seenBy1;
  bool useStitch;
  bool stitch;
};

// With the layout 1000 x 1000, a box is long from 640 and thin below 24 (MINDPLDIST / 5).
const StitchCase kStitchCases[] = {
    {"no conflicts on either side", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "", "", true, false},
    {"same conflicting pieces", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "0", "0", true, false},
    {"different conflicting pieces", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "0", "1", true, true},
    {"one side sees one more piece", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "0", "01", true, true},
    {"stitches switched off", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "0", "1", false, false},
    {"thin box at a joint", {{90, 0, 100, 40}, {100, 0, 200, 40}}, "0", "1", true, false},
    {"thin box at a joint, asked the other way", {{100, 0, 200, 40}, {90, 0, 100, 40}}, "0", "1", true, false},
    {"thin box covered across the joint",
     {{90, 0, 100, 40}, {100, 0, 200, 40}, {40, -10, 90, 50}},
     "0",
     "1",
     true,
     true},
    {"end piece that sees only a real box", {{0, 0, 100, 40}, {100, 0, 200, 40}}, "r", "1", true, false},
    {"middle piece that sees only a real box",
     {{100, 0, 200, 40}, {200, 0, 300, 40}, {0, 0, 100, 40}},
     "r",
     "1",
     true,
     true},
    {"common neighbour in another direction",
     {{0, 0, 100, 40}, {100, 0, 200, 40}, {50, 40, 150, 80}},
     "0",
     "1",
     true,
     false},
    {"long box and its side neighbour", {{0, 0, 700, 40}, {700, 0, 800, 40}}, "0", "1", true, false},
    {"long box and a neighbour above", {{0, 0, 700, 40}, {300, 40, 400, 140}}, "0", "1", true, true},
};

TEST(DesignSuperShapes, StitchRule) {
  for (const StitchCase& c : kStitchCases) {
    SCOPED_TRACE(c.name);
    SuperShapeScene scene;
    scene.run.m_bUseStitch = c.useStitch;
    myShape* w = scene.wire(c.pieces);
    // The neighbour's two pieces lie at y 500, far from every test piece, so the only conflicts
    // are the ones each row lists. `removed` is set aside and supplies the real box for 'r'.
    myShape* neighbour = scene.wire({{0, 500, 100, 540}, {200, 500, 300, 540}});
    myShape* removed = scene.setAsideWire({0, 700, 100, 740});
    scene.component({w, neighbour, removed});
    auto see = [&](myBox* box, const std::string& seen) {
      for (char k : seen) {
        // k - '0' turns the characters '0' and '1' into piece indices 0 and 1.
        myBox* other = k == 'r' ? removed->m_realBoxes[0] : SuperShapeScene::piece(neighbour, k - '0');
        SuperShapeScene::conflict(box, other);
      }
    };
    myBox* a = SuperShapeScene::piece(w, 0);
    myBox* b = SuperShapeScene::piece(w, 1);
    see(a, c.seenBy0);
    see(b, c.seenBy1);

    EXPECT_EQ(scene.run.canIntroStitch(a, b), c.stitch);
  }
}

// Pieces are separated only when a stitch is admissible in both orders.
TEST(DesignSuperShapes, StitchAllowedOneWayOnlyKeepsPiecesTogether) {
  SuperShapeScene scene;
  // Piece 0 is a 100 x 100 square, and pieces 1 and 2 are stacked against its right side. Only
  // piece 1 is given a conflict of its own.
  myShape* w = scene.wire({{0, 0, 100, 100}, {100, 0, 200, 40}, {100, 40, 200, 100}});
  myShape* neighbour = scene.wire({{0, 500, 100, 540}, {200, 500, 300, 540}});
  scene.component({w, neighbour});
  myBox* a = SuperShapeScene::piece(w, 0);
  myBox* b = SuperShapeScene::piece(w, 1);
  SuperShapeScene::conflict(a, SuperShapeScene::piece(neighbour, 0));
  SuperShapeScene::conflict(b, SuperShapeScene::piece(neighbour, 1));

  EXPECT_TRUE(scene.run.canIntroStitch(a, b));
  EXPECT_FALSE(scene.run.canIntroStitch(b, a));
  // canIntroStitch holds only for (a, b), so even with stitches allowed the grouping keeps every
  // piece of w in one super-shape.
  DGraph superShapes;
  scene.run.shape2Sushape(w, superShapes, false);
  ASSERT_EQ(superShapes.size(), 1u);
  EXPECT_EQ(superShapes[0]->m_boxes, w->m_myBoxes);
}

struct GroupingCase {
  const char* name;
  bool useStitch;
  bool noStitch;
  std::vector<std::vector<int>> groups;  // piece indices per super-shape
};

TEST(DesignSuperShapes, GroupingOfARowOfPieces) {
  const GroupingCase cases[] = {
      {"stitch between the second and third piece", true, false, {{0, 1}, {2}}},
      {"stitches switched off", false, false, {{0, 1, 2}}},
      {"no-stitch flag", true, true, {{0, 1, 2}}},
  };
  for (const GroupingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SuperShapeScene scene;
    scene.run.m_bUseStitch = c.useStitch;
    myShape* w = scene.wire({{0, 0, 100, 40}, {100, 0, 200, 40}, {200, 0, 300, 40}});
    myShape* neighbour = scene.wire({{0, 500, 100, 540}, {200, 500, 300, 540}});
    scene.component({w, neighbour});
    // Pieces 0 and 1 see the same neighbour piece, and piece 2 sees the other one. The only joint
    // whose two sides see different pieces is therefore the one between pieces 1 and 2, which is
    // where the first row expects the split.
    SuperShapeScene::conflict(SuperShapeScene::piece(w, 0), SuperShapeScene::piece(neighbour, 0));
    SuperShapeScene::conflict(SuperShapeScene::piece(w, 1), SuperShapeScene::piece(neighbour, 0));
    SuperShapeScene::conflict(SuperShapeScene::piece(w, 2), SuperShapeScene::piece(neighbour, 1));

    DGraph superShapes;
    // With the no-stitch flag set, the first row's split does not happen even though m_bUseStitch
    // is true.
    scene.run.shape2Sushape(w, superShapes, c.noStitch);

    ASSERT_EQ(superShapes.size(), c.groups.size());
    for (size_t g = 0; g < c.groups.size(); ++g) {
      std::vector<myBox*> expected;
      for (int i : c.groups[g]) expected.push_back(SuperShapeScene::piece(w, i));
      EXPECT_EQ(superShapes[g]->m_boxes, expected);
    }
  }
}

TEST(DesignSuperShapes, LongBoxThresholdIsInclusive) {
  SuperShapeScene scene;  // layout 1000 x 1000
  // wide and narrow sit on either side of the 640 threshold along x, and tall checks that the same
  // threshold applies along y.
  myBox wide(0, 0, 640, 10), narrow(0, 0, 639, 10), tall(0, 0, 10, 640);
  EXPECT_TRUE(scene.run.isLongEnough(&wide));
  EXPECT_FALSE(scene.run.isLongEnough(&narrow));
  EXPECT_TRUE(scene.run.isLongEnough(&tall));
}

TEST(DesignSuperShapes, BoxConflictWithALimitIsStrictAndCapped) {
  struct Case {
    Rect other;
    int limit;
    bool conflict;
  };
  // In the third and fourth rows, the corner (100, 40) of the box and (103, 44) of the other lie 3
  // apart in x and 4 in y, giving a distance of 5. A limit of 5 therefore gives no conflict and a
  // limit of 6 gives one.
  const Case cases[] = {
      {{220, 0, 300, 40}, 120, false},    // gap 120, equal to the limit
      {{219, 0, 300, 40}, 120, true},     // gap 119
      {{103, 44, 200, 80}, 5, false},     // corner distance 5
      {{103, 44, 200, 80}, 6, true},
      {{400, 0, 500, 40}, 1000, true},    // gap 300, capped at 2 * MINDPLDIST
  };
  SuperShapeScene scene;
  const myBox box(0, 0, 100, 40);
  for (const Case& c : cases) {
    const myBox other(c.other.x1, c.other.y1, c.other.x2, c.other.y2);
    EXPECT_EQ(scene.run.bIsConflict(&box, &other, c.limit), c.conflict) << "limit " << c.limit;
  }
}

struct DplCase {
  const char* name;
  std::string seenBy0, seenBy1;
  Rect neighbourReal;  // a real box of the conflicting wire
  bool stitch;
};

// Every row gives the two wires a wire-level conflict and replaces the neighbour's real boxes with
// a single one, `neighbourReal`. The last two rows differ only in where that box lies.
TEST(DesignSuperShapes, DoublePatterningStitchRule) {
  const DplCase cases[] = {
      {"no conflicts", "", "", {0, 900, 100, 940}, false},
      {"a common conflicting piece", "0", "01", {0, 900, 100, 940}, false},
      {"different pieces, real box far away", "0", "1", {0, 900, 100, 940}, true},
      {"different pieces, real box near both", "0", "1", {50, 100, 150, 140}, false},
  };
  for (const DplCase& c : cases) {
    SCOPED_TRACE(c.name);
    SuperShapeScene scene;
    myShape* w = scene.wire({{0, 0, 100, 40}, {100, 0, 200, 40}});
    myShape* neighbour = scene.wire({{0, 500, 100, 540}, {200, 500, 300, 540}});
    neighbour->setRealBoxes({myBox(c.neighbourReal.x1, c.neighbourReal.y1, c.neighbourReal.x2, c.neighbourReal.y2)});
    SuperShapeScene::conflict(w, neighbour);
    scene.component({w, neighbour});
    myBox* a = SuperShapeScene::piece(w, 0);
    myBox* b = SuperShapeScene::piece(w, 1);
    for (char k : c.seenBy0) SuperShapeScene::conflict(a, SuperShapeScene::piece(neighbour, k - '0'));
    for (char k : c.seenBy1) SuperShapeScene::conflict(b, SuperShapeScene::piece(neighbour, k - '0'));

    EXPECT_EQ(scene.run.canIntroStitch_DPL(a, b), c.stitch);
  }
}

}  // namespace
