#include <gtest/gtest.h>

#include "support/SuperShapeScene.h"

namespace {

// Wire A of two touching pieces, cut by a stitch because its left piece conflicts with wire B and
// its right piece with wire C; B and C lie apart. The graph is [A left, A right, B, C].
class DGRelations : public ::testing::Test {
 protected:
  void SetUp() override {
    a = scene.wire({{0, 0, 100, 40}, {100, 0, 200, 40}});
    b = scene.wire({{0, 100, 100, 140}});
    c = scene.wire({{150, -140, 250, -100}});
    SuperShapeScene::conflict(piece(a, 0), piece(b, 0));
    SuperShapeScene::conflict(piece(a, 1), piece(c, 0));
    scene.component({a, b, c});
    run().Design::generateDGs();
  }

  Kerfel_Orvane13& run() { return scene.run; }
  static myBox* piece(myShape* w, int i) { return SuperShapeScene::piece(w, i); }
  mySuperShape* node(int i) { return run().m_DGs[0][i]; }
  void buildPairSets() {
    run().relationDGs(run().m_DGs);
    run().generateConflictSets();
    run().generateStitchSets();
  }

  SuperShapeScene scene;
  myShape *a, *b, *c;
};

const PairSet kConflicts{{0, 2}, {1, 3}};
const PairSet kStitches{{0, 1}};

TEST_F(DGRelations, PairSetsOfAGraph) {
  ASSERT_EQ(run().m_DGs.size(), 1u);
  ASSERT_EQ(run().m_DGs[0].size(), 4u);
  buildPairSets();

  for (int i = 0; i < 4; ++i) EXPECT_EQ(node(i)->getDgId(), i);
  EXPECT_EQ(run().m_conflictSets, std::vector<PairSet>{kConflicts});
  EXPECT_EQ(run().m_stitchSets, std::vector<PairSet>{kStitches});
  // Links are kept on both sides.
  EXPECT_EQ(node(0)->m_conflictSushapes, vLib::vFlatSet<mySuperShape*>{node(2)});
  EXPECT_EQ(node(2)->m_conflictSushapes, vLib::vFlatSet<mySuperShape*>{node(0)});
  EXPECT_EQ(node(1)->m_touchSushapes, vLib::vFlatSet<mySuperShape*>{node(0)});
  EXPECT_EQ(node(0)->m_wire, a);
  EXPECT_EQ(a->m_sushapes, (vLib::vFlatSet<mySuperShape*>{node(0), node(1)}));

  // A second pass gives the same result.
  buildPairSets();
  EXPECT_EQ(run().m_conflictSets, std::vector<PairSet>{kConflicts});
  EXPECT_EQ(run().m_stitchSets, std::vector<PairSet>{kStitches});
}

// A conflict listed by one of its two pieces only still links both nodes, whichever side lists it.
TEST_F(DGRelations, ConflictListedByOnePieceOnlyLinksBothNodes) {
  for (const bool listedByA : {true, false}) {
    myBox* listing = listedByA ? piece(a, 0) : piece(b, 0);
    myBox* silent = listedByA ? piece(b, 0) : piece(a, 0);
    listing->m_conflictBoxes.insert(silent);
    silent->m_conflictBoxes.erase(listing);
    buildPairSets();
    EXPECT_EQ(node(0)->m_conflictSushapes, vLib::vFlatSet<mySuperShape*>{node(2)}) << listedByA;
    EXPECT_EQ(node(2)->m_conflictSushapes, vLib::vFlatSet<mySuperShape*>{node(0)}) << listedByA;
    EXPECT_EQ(run().m_conflictSets, std::vector<PairSet>{kConflicts}) << listedByA;
  }
}

TEST_F(DGRelations, NoStitchAcrossWiresAndNoConflictWithinAWire) {
  // Stray links between pieces that no node relation may turn into a pair.
  piece(a, 0)->m_touchBoxes.insert(piece(b, 0));
  piece(b, 0)->m_touchBoxes.insert(piece(a, 0));
  piece(a, 0)->m_conflictBoxes.insert(piece(a, 1));
  piece(a, 1)->m_conflictBoxes.insert(piece(a, 0));
  buildPairSets();

  EXPECT_EQ(run().m_conflictSets[0], kConflicts);
  EXPECT_EQ(run().m_stitchSets[0], kStitches);
}

TEST_F(DGRelations, OnePairSetPerGraph) {
  mySuperShape* alone = run().makeSuperShape();
  alone->m_boxes = scene.wire({{900, 900, 950, 950}})->m_myBoxes;
  run().m_DGs.push_back({alone});
  run().m_conflictSets.assign(5, kConflicts);  // left over from an earlier pass
  buildPairSets();

  ASSERT_EQ(run().m_DGs.size(), 2u);
  EXPECT_EQ(run().m_DGs[1][0]->getDgId(), 0);
  EXPECT_EQ(run().m_conflictSets, (std::vector<PairSet>{kConflicts, {}}));
  EXPECT_EQ(run().m_stitchSets, (std::vector<PairSet>{kStitches, {}}));
}

TEST_F(DGRelations, NodeWithoutPiecesStaysUnrelated) {
  mySuperShape* empty = run().makeSuperShape();
  run().m_DGs[0].push_back(empty);
  buildPairSets();

  EXPECT_EQ(empty->m_wire, nullptr);
  EXPECT_TRUE(empty->m_conflictSushapes.empty());
  EXPECT_TRUE(empty->m_touchSushapes.empty());
  EXPECT_EQ(run().m_conflictSets[0], kConflicts);
}

TEST_F(DGRelations, NodeTests) {
  EXPECT_TRUE(run().bIsConflict(node(0), node(2)));
  EXPECT_TRUE(run().bIsConflict(node(2), node(0)));
  EXPECT_FALSE(run().bIsConflict(node(0), node(3)));
  EXPECT_FALSE(run().bIsConflict(node(0), node(1)));
  EXPECT_TRUE(run().bIsTouch(node(0), node(1)));
  EXPECT_FALSE(run().bIsTouch(node(0), node(2)));
}

TEST_F(DGRelations, PairSetNumbering) {
  PairSet pairs{{7, 8}};
  // Before numbering every node is skipped.
  run().initConflictSet(run().m_DGs[0], pairs, false);
  EXPECT_TRUE(pairs.empty());
  // By unique id, which counts from 1 in creation order.
  run().initConflictSet(run().m_DGs[0], pairs, true);
  EXPECT_EQ(pairs, (PairSet{{1, 3}, {2, 4}}));
}

}  // namespace
