/*
 * Tests how Kerfel's generateEndCuts_new turns conflicting super-shape pairs into end-cuts, using
 * layouts built by EndCutLayout. Each parameterized case gives one conflicting pair in component 0
 * and compares the rectangles of the resulting cut, in any order, with the expected ones, or
 * expects no cut. Further tests cover numbering across components, lookup by pair, the end-cut
 * tree, conflicts between cuts, an empty layout, agreement of the piece index with the wire tree
 * in isEndCutOK, and the assertion on edges of zero length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

#include "support/EndCutLayout.h"

namespace {

struct PairCase {
  const char* name;
  std::vector<Rect> a;          // pieces of super-shape 0
  std::vector<Rect> b;          // pieces of super-shape 1
  std::vector<Rect> blockers;   // one-piece wires of no graph
  std::vector<Rect> pieceless;  // bounds of wires without pieces
  std::vector<Rect> cut;        // the rectangles of the pair's end-cut, in any order; none: no end-cut
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class EndCutOfPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(EndCutOfPairTest, ChoosesTheCut) {
  const PairCase& c = GetParam();
  EndCutLayout layout;
  layout.addSuperShape(0, c.a);
  layout.addSuperShape(0, c.b);
  for (const Rect& r : c.blockers) layout.addWire({r});
  for (const Rect& r : c.pieceless) layout.addWire({}, r);
  // Marks shapes 0 and 1 of component 0 as conflicting, so the pair is the only one considered for
  // a cut.
  layout.addConflict(0, 0, 1);

  layout.k.generateEndCuts_new();

  // m_endCuts holds one list per component, so it has size 1 even when the pair gets no cut; then
  // getEndcut must also return nullptr.
  ASSERT_EQ(layout.k.m_endCuts.size(), 1u);
  if (c.cut.empty()) {
    EXPECT_TRUE(layout.k.m_endCuts[0].empty());
    EXPECT_EQ(layout.k.getEndcut(0, 0, 1), nullptr);
    return;
  }
  ASSERT_EQ(layout.k.m_endCuts[0].size(), 1u);
  // Both sides are sorted because the rectangles of a cut may come back in any order.
  std::vector<Rect> boxes = EndCutLayout::boxesOf(layout.k.m_endCuts[0][0]);
  std::vector<Rect> expected = c.cut;
  std::sort(boxes.begin(), boxes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(boxes, expected);
}

const Rect kLineA{0, 0, 100, 40};
const Rect kLineB{160, 0, 260, 40};  // facing kLineA across a gap of 60 over a common span of 40

// Worked thresholds: a gap of 14 gives no cut and a gap of 15 gives the 15-wide cut
// (100,0)-(115,40); a common span of 120 gives a cut and 121 does not. A piece reaching y 39 into
// the cut's 0..40 stops it, while one starting at y 40 only touches and does not. A pieceless wire
// whose bounds lie in the gap does not stop the cut.
INSTANTIATE_TEST_SUITE_P(
    Kerfel, EndCutOfPairTest,
    ::testing::Values(
        PairCase{"FacingEndsGap60", {kLineA}, {kLineB}, {}, {}, {{100, 0, 160, 40}}},
        PairCase{"FacingEndsGap14", {kLineA}, {{114, 0, 214, 40}}, {}, {}, {}},
        PairCase{"FacingEndsGap15", {kLineA}, {{115, 0, 215, 40}}, {}, {}, {{100, 0, 115, 40}}},
        PairCase{"CommonSpan120", {{0, 0, 100, 120}}, {{160, 0, 260, 120}}, {}, {}, {{100, 0, 160, 120}}},
        PairCase{"CommonSpan121", {{0, 0, 100, 121}}, {{160, 0, 260, 121}}, {}, {}, {}},
        // The line ends are 14 long; the rectangle over both would be 60 x 34.
        PairCase{"EdgesShorterThan15", {{0, 0, 100, 14}}, {{160, 20, 260, 34}}, {}, {}, {}},
        PairCase{"Edges15", {{0, 0, 100, 15}}, {{160, 20, 260, 35}}, {}, {}, {{100, 0, 160, 35}}},
        PairCase{"PieceReachesOneUnitIn", {kLineA}, {kLineB}, {{120, 39, 140, 80}}, {}, {}},
        PairCase{"PieceTouchesTheBorder", {kLineA}, {kLineB}, {{120, 40, 140, 80}}, {}, {{100, 0, 160, 40}}},
        PairCase{"WireWithoutPieces", {kLineA}, {kLineB}, {}, {{110, 10, 150, 30}}, {{100, 0, 160, 40}}},
        PairCase{"ParallelSpansApart", {{0, 0, 20, 100}}, {{60, 130, 80, 230}}, {}, {}, {{0, 100, 80, 130}}},
        PairCase{"ParallelSpansApartTooWide", {{0, 0, 20, 100}}, {{110, 130, 130, 230}}, {}, {}, {}},
        PairCase{"PerpendicularCorner", {{0, 0, 100, 20}}, {{130, 50, 150, 200}}, {}, {}, {{100, 0, 150, 50}}},
        // A smaller corner rectangle overlaps the facing one.
        PairCase{"FacingBeatsNonFacing",
                 {{-100, 0, 100, 20}},
                 {{110, 30, 130, 100}, {110, 100, 260, 120}, {200, 0, 260, 100}},
                 {},
                 {},
                 {{100, 0, 200, 20}}},
        // The corner rectangle (100, 0)-(150, 50) overlaps the taller (100, 0)-(130, 110).
        PairCase{"OverlapCollapsesToSmallest", {{0, 0, 100, 20}}, {{130, 50, 150, 110}}, {}, {}, {{100, 0, 150, 50}}},
        PairCase{"TouchingAllKept",
                 {{0, 0, 100, 40}},
                 {{150, 20, 200, 100}, {50, 60, 200, 100}},
                 {},
                 {},
                 {{100, 20, 150, 40}, {50, 40, 100, 60}}},
        // (130, 0)-(150, 30) lies inside (110, 0)-(190, 30), which two others touch.
        PairCase{"TouchAndOverlapDropsThePair",
                 {{70, 30, 150, 110}, {80, -30, 110, 30}},
                 {{190, 0, 270, 60}, {130, -50, 200, 0}},
                 {},
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// Unique ids run on across components (0, 1, 2), while local ids restart at 0 in each component.
TEST(EndCutGeneration, NumbersCandidatesPerComponentAndRelatesThem) {
  EndCutLayout layout;
  // Component 0: three lines in a row; the outer two are too far apart for a cut.
  layout.addSuperShape(0, {{0, 0, 100, 40}});
  layout.addSuperShape(0, {{160, 0, 260, 40}});
  layout.addSuperShape(0, {{320, 0, 420, 40}});
  layout.addConflict(0, 0, 1);
  layout.addConflict(0, 0, 2);
  // The conflict is given as (2, 1), yet the cut records wire ids 1 and 2 and getEndcut(0, 2, 1)
  // still finds it.
  layout.addConflict(0, 2, 1);
  // Component 1: two lines far away.
  layout.addSuperShape(1, {{0, 5000, 100, 5040}});
  layout.addSuperShape(1, {{160, 5000, 260, 5040}});
  layout.addConflict(1, 0, 1);

  layout.k.generateEndCuts_new();

  Kerfel& k = layout.k;
  ASSERT_EQ(k.m_endCuts.size(), 2u);
  ASSERT_EQ(k.m_endCuts[0].size(), 2u);
  ASSERT_EQ(k.m_endCuts[1].size(), 1u);
  const Endcut* first = k.m_endCuts[0][0];
  const Endcut* second = k.m_endCuts[0][1];
  const Endcut* other = k.m_endCuts[1][0];
  struct Expected {
    const Endcut* cut;
    int unqId, compId, localId, id1, id2;
  };
  for (const Expected& e : {Expected{first, 0, 0, 0, 0, 1}, Expected{second, 1, 0, 1, 1, 2},
                            Expected{other, 2, 1, 0, 0, 1}}) {
    EXPECT_EQ(e.cut->getUnqId(), e.unqId);
    EXPECT_EQ(e.cut->getCompId(), e.compId);
    EXPECT_EQ(e.cut->getLocalId(), e.localId);
    EXPECT_EQ(e.cut->getWireId1(), e.id1);
    EXPECT_EQ(e.cut->getWireId2(), e.id2);
    EXPECT_FALSE(e.cut->getUse());
  }
  // The first cut spans the gap x 100..160 at the lines' full height 0..40.
  EXPECT_EQ((std::vector<int>{first->x1(), first->y1(), first->x2(), first->y2()}),
            (std::vector<int>{100, 0, 160, 40}));

  EXPECT_EQ(k.getEndcut(0, 2, 1), second);
  EXPECT_EQ(k.getEndcut(1, 0, 1), other);
  // No cut exists for the outer pair, for a shape paired with itself, or for component ids 2 and
  // -1, which lie outside the two components; each of these lookups returns nullptr.
  EXPECT_EQ(k.getEndcut(0, 0, 2), nullptr);
  EXPECT_EQ(k.getEndcut(0, 1, 1), nullptr);
  EXPECT_EQ(k.getEndcut(2, 0, 1), nullptr);
  EXPECT_EQ(k.getEndcut(-1, 0, 1), nullptr);
  // A window over the whole layout finds all three cuts in m_endCutTree.
  EXPECT_EQ(k.m_endCutTree.search(-10000, -10000, 10000, 10000).size(), 3u);

  // The middle line lies in the gap between the two cuts of component 0.
  EXPECT_EQ(EndCutLayout::conflictsOf(k.m_endCuts[0][0]), std::vector<int>{1});
  EXPECT_EQ(EndCutLayout::conflictsOf(k.m_endCuts[0][1]), std::vector<int>{0});
  EXPECT_TRUE(EndCutLayout::conflictsOf(k.m_endCuts[1][0]).empty());
}

// With no components, generation leaves both the per-component lists and the by-pair lookup empty.
TEST(EndCutGeneration, NoComponentGeneratesNothing) {
  EndCutLayout layout;
  layout.k.generateEndCuts_new();
  EXPECT_TRUE(layout.k.m_endCuts.empty());
  EXPECT_TRUE(layout.k.m_endCutsByPair.empty());
}

// Inside the end-cut stages the free-space test reads an index of the pieces instead of the wire
// tree; both must give the same answer, also for pieces that only touch the window and for wires
// without pieces.
TEST(EndCutFreeSpace, PieceIndexAnswersAsTheWireTree) {
  EndCutLayout layout;
  // The fixed seed makes the scene repeatable. Wire w gets w % 5 pieces, so every fifth wire has
  // none and is added with 100 x 100 bounds only.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> at(0, 3000), side(0, 200);
  for (int w = 0; w < 60; ++w) {
    std::vector<Rect> pieces;
    const int x = at(rng), y = at(rng);
    for (int p = 0; p < w % 5; ++p) pieces.push_back({x + 40 * p, y, x + 40 * p + 40, y + side(rng)});
    if (pieces.empty()) {
      layout.addWire({}, {x, y, x + 100, y + 100});
    } else {
      layout.addWire(pieces);
    }
  }
  std::vector<Rect> windows;
  for (int i = 0; i < 500; ++i) {
    const int x = at(rng), y = at(rng);
    windows.push_back({x, y, x + side(rng) / 2, y + side(rng) / 2});
  }
  std::vector<bool> byTree;
  // These answers are taken before the index exists, so they come from the wire tree;
  // PieceIndexScope then sets m_pieceIndex for as long as index lives.
  for (const Rect& r : windows) byTree.push_back(layout.k.isEndCutOK(r.x1, r.y1, r.x2, r.y2));
  const Kerfel::PieceIndexScope index(layout.k);
  ASSERT_NE(layout.k.m_pieceIndex, nullptr);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Rect& r = windows[i];
    EXPECT_EQ(layout.k.isEndCutOK(r.x1, r.y1, r.x2, r.y2), byTree[i]) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  }
}

// The point edge's connector has equal ends (5, 5), so findEndCut is expected to die on the
// assertion for whichever argument position holds it.
TEST(EndCutGenerationDeath, EdgesWithoutLengthStop) {
  EndCutLayout layout;
  shapeEdge point;
  point.m_connector = {5, 5};
  shapeEdge line;
  line.m_connector = {0, 20};
  int xl = 0, xh = 0, yl = 0, yh = 0;
  EXPECT_DEATH(layout.k.findEndCut(&point, &line, xl, xh, yl, yh), "ordPair1.first != ordPair1.second");
  EXPECT_DEATH(layout.k.findEndCut(&line, &point, xl, xh, yl, yh), "ordPair2.first != ordPair2.second");
}

}  // namespace
