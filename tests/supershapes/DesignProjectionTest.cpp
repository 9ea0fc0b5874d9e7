#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "support/LayoutFixture.h"

namespace {

using BoxSet = vLib::vFlatSet<myBox*>;

// ---------------------------------------------------------------------------------------------
// Stitch positions of one box, given the shadows of its neighbours along its long axis.

struct StitchCase {
  const char* name;
  int lo, hi;
  std::vector<std::pair<int, int>> shadows;
  std::vector<int> expected;
};

constexpr int kUntouched = -999;  // left in the output when there is nothing to search
constexpr int kHigh = INT_MAX - 1647;

const StitchCase kStitchCases[] = {
    {"no shadows", 0, 1000, {}, {}},
    {"one shadow leaves free ends only", 0, 1000, {{300, 500}}, {}},
    {"single shadows around a gap at the start", 0, 1000, {{200, 300}, {600, 700}}, {}},
    {"gaps next to both ends are skipped", 0, 1000, {{100, 200}, {300, 400}, {500, 600}, {700, 800}}, {450}},
    {"valley between two peaks", 0, 1000, {{100, 500}, {100, 200}, {400, 500}}, {300}},
    {"no strict local minimum", 0, 1000, {{200, 600}, {400, 800}}, {}},
    {"covered box ends are padded", 0, 1000, {{0, 300}, {0, 300}, {500, 1000}}, {400}},
    {"single shadows around a gap at the end", 0, 1000, {{100, 200}, {100, 200}, {300, 400}, {500, 600}}, {250}},
    {"deepest valley wins", 0, 1000,
     {{100, 600}, {100, 200}, {300, 400}, {300, 400}, {500, 600}, {500, 600}, {500, 600}}, {450}},
    {"a gap cut and a valley after it", 0, 1000, {{100, 200}, {100, 200}, {300, 600}, {300, 400}, {500, 600}},
     {250, 450}},
    {"negative midpoint truncates toward zero", -10, 10, {{-9, -3}, {-9, -3}, {-2, 9}}, {-2}},
    {"midpoint near the int limit", kHigh, kHigh + 1000,
     {{kHigh, kHigh + 300}, {kHigh, kHigh + 300}, {kHigh + 500, kHigh + 1000}}, {kHigh + 400}},
    {"all coordinates equal", 5, 5, {}, {kUntouched}},
};

// Runs a case on a box whose long axis is x (horizontal) or y; the cross extent is [0, 1].
std::vector<int> stitchPositions(const StitchCase& c, bool horizontal) {
  auto onAxis = [horizontal](int a, int b) { return horizontal ? myBox(a, 0, b, 1) : myBox(0, a, 1, b); };
  const myBox box = onAxis(c.lo, c.hi);
  std::vector<myBox> shadows;
  for (const auto& [q1, q2] : c.shadows) shadows.push_back(onAxis(q1, q2));
  std::vector<myBox*> projections;
  for (myBox& s : shadows) projections.push_back(&s);

  Kerfel_Orvane13 design;
  std::vector<int> positions{kUntouched};
  design.StitchGenerateTPL_Points(&box, projections, positions, c.lo, c.hi, false);
  return positions;
}

TEST(StitchPositions, TableAlongBothAxes) {
  for (const StitchCase& c : kStitchCases) {
    EXPECT_EQ(stitchPositions(c, true), c.expected) << c.name << " (horizontal)";
    EXPECT_EQ(stitchPositions(c, false), c.expected) << c.name << " (vertical)";
  }
}

TEST(StitchPositions, SquareBoxIsCutAlongX) {
  // Along y every shadow covers the whole box and no cut would be found.
  const myBox square(0, 0, 1000, 1000);
  std::vector<myBox> shadows{{100, 0, 200, 1000}, {300, 0, 400, 1000}, {500, 0, 600, 1000}, {700, 0, 800, 1000}};
  std::vector<myBox*> projections;
  for (myBox& s : shadows) projections.push_back(&s);
  Kerfel_Orvane13 design;
  std::vector<int> positions;
  design.StitchGenerateTPL_Points(&square, projections, positions, 0, 1000, false);
  EXPECT_EQ(positions, std::vector<int>{450});
}

// ---------------------------------------------------------------------------------------------
// Cutting wires and relating their pieces.

class WireFixture : public ::testing::Test {
 protected:
  // Corners in the picture below; a transposed run swaps x and y everywhere.
  myBox box(int x1, int y1, int x2, int y2) const {
    return m_transposed ? myBox(y1, x1, y2, x2) : myBox(x1, y1, x2, y2);
  }

  myShape* addWire(const std::vector<myBox>& boxes) {
    const vLib::vBox bounds = boundingBoxOf(boxes);
    myShape* wire = new myShape(bounds.x1(), bounds.y1(), bounds.x2(), bounds.y2());
    wire->setRealBoxes(boxes);
    wire->setWireId((int)m_design.m_Metals.size());
    m_design.m_Metals.push_back(wire);
    return wire;
  }

  // Links two real boxes and their wires as conflicting, as the wire relations would.
  static void conflict(myBox* a, myBox* b) {
    a->m_conflictBoxes.insert(b);
    b->m_conflictBoxes.insert(a);
    a->getMyShape()->m_conflictShapes.insert(b->getMyShape());
    b->getMyShape()->m_conflictShapes.insert(a->getMyShape());
  }

  // Wire A: a long box R (0..1000 x 0..40) and a box R2 standing on its right end.
  // Neighbours: B above and C below R's left end, D above R's right part (also near R2),
  // E above R's middle but removed from the decomposition graph.
  // The shadows of B and C cover R on [0, 300] twice and D's covers [500, 1000] once, so R is
  // cut at 400; E would close that gap if it cast a shadow. R2 is not cut.
  void buildScenario() {
    A = addWire({box(0, 0, 1000, 40), box(960, 40, 1000, 400)});
    B = addWire({box(120, 100, 180, 140)});
    C = addWire({box(120, -100, 180, -60)});
    D = addWire({box(620, 100, 880, 140)});
    E = addWire({box(350, 100, 450, 140)});
    E->setNeedInDG(false);
    R = A->m_realBoxes[0];
    R2 = A->m_realBoxes[1];
    for (myShape* neighbour : {B, C, D, E}) conflict(R, neighbour->m_realBoxes[0]);
    conflict(R2, D->m_realBoxes[0]);
    m_design.m_LGs = {{A, B, C, D, E}};
  }

  static void expectCorners(const myBox* b, const myBox& expected) {
    EXPECT_EQ(b->x1(), expected.x1());
    EXPECT_EQ(b->y1(), expected.y1());
    EXPECT_EQ(b->x2(), expected.x2());
    EXPECT_EQ(b->y2(), expected.y2());
  }

  Kerfel_Orvane13 m_design;
  bool m_transposed = false;
  myShape *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *E = nullptr;
  myBox *R = nullptr, *R2 = nullptr;
};

class ProjectionTest : public WireFixture, public ::testing::WithParamInterface<bool> {
 protected:
  ProjectionTest() { m_transposed = GetParam(); }
};

TEST_P(ProjectionTest, PiecesTileRealBoxesAndAreLinked) {
  buildScenario();
  m_design.projection();

  ASSERT_EQ(A->m_myBoxes.size(), 3u);
  myBox *P0 = A->m_myBoxes[0], *P1 = A->m_myBoxes[1], *Q = A->m_myBoxes[2];
  expectCorners(P0, box(0, 0, 400, 40));
  expectCorners(P1, box(400, 0, 1000, 40));
  expectCorners(Q, *R2);
  EXPECT_EQ(R->splitBoxes(), (std::vector<myBox*>{P0, P1}));
  EXPECT_EQ(R2->splitBoxes(), std::vector<myBox*>{Q});
  for (myBox* piece : {P0, P1, Q}) {
    EXPECT_EQ(piece->m_parentBox, piece == Q ? R2 : R);
    EXPECT_EQ(piece->getMyShape(), A);
  }

  EXPECT_EQ(P0->m_touchBoxes, BoxSet{P1});
  EXPECT_EQ(P1->m_touchBoxes, (BoxSet{P0, Q}));
  EXPECT_EQ(Q->m_touchBoxes, BoxSet{P1});

  for (myShape* neighbour : {B, C, D}) ASSERT_EQ(neighbour->m_myBoxes.size(), 1u);
  myBox *Bp = B->m_myBoxes[0], *Cp = C->m_myBoxes[0], *Dp = D->m_myBoxes[0], *Er = E->m_realBoxes[0];
  EXPECT_TRUE(E->m_myBoxes.empty());
  EXPECT_EQ(P0->m_conflictBoxes, (BoxSet{Bp, Cp, Er}));
  EXPECT_EQ(P1->m_conflictBoxes, (BoxSet{Dp, Er}));
  EXPECT_EQ(Q->m_conflictBoxes, BoxSet{Dp});
  EXPECT_EQ(Bp->m_conflictBoxes, BoxSet{P0});
  EXPECT_EQ(Cp->m_conflictBoxes, BoxSet{P0});
  EXPECT_EQ(Dp->m_conflictBoxes, (BoxSet{P1, Q}));
  EXPECT_EQ(Er->m_conflictBoxes, (BoxSet{R, P0, P1}));  // keeps its link to the real box

  std::vector<int> lgIds;
  for (myBox* piece : {P0, P1, Q, Bp, Cp, Dp}) lgIds.push_back(piece->getLgId());
  EXPECT_EQ(lgIds, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Orientation, ProjectionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Vertical" : "Horizontal";
                         });

struct NoCutCase {
  const char* name;
  std::function<void(Design&, myShape*)> setUp;
};

void PrintTo(const NoCutCase& c, std::ostream* os) { *os << c.name; }

class NoCutTest : public WireFixture, public ::testing::WithParamInterface<NoCutCase> {};

TEST_P(NoCutTest, EveryRealBoxStaysOnePiece) {
  buildScenario();
  GetParam().setUp(m_design, A);
  m_design.projection();

  ASSERT_EQ(A->m_myBoxes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    expectCorners(A->m_myBoxes[i], *A->m_realBoxes[i]);
    EXPECT_EQ(A->m_realBoxes[i]->splitBoxes(), std::vector<myBox*>{A->m_myBoxes[i]});
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, NoCutTest,
                         ::testing::Values(NoCutCase{"StitchesOff", [](Design& d, myShape*) { d.m_bUseStitch = false; }},
                                           NoCutCase{"Articulate", [](Design&, myShape* w) { w->setArticulate(true); }},
                                           NoCutCase{"PowerRail", [](Design&, myShape* w) { w->setIsVDDGND(true); }}),
                         [](const ::testing::TestParamInfo<NoCutCase>& info) { return info.param.name; });

TEST_F(WireFixture, NumberingRestartsPerListAndSkipsWiresWithoutBoxes) {
  buildScenario();
  myShape* rejected = addWire({});  // its polygon could not be converted
  myShape* lone = addWire({box(3000, 0, 3100, 40), box(3100, 0, 3200, 40)});
  m_design.m_LGs.push_back({rejected, lone});

  m_design.projection();

  EXPECT_TRUE(rejected->m_myBoxes.empty());
  ASSERT_EQ(lone->m_myBoxes.size(), 2u);
  EXPECT_EQ(lone->m_myBoxes[0]->getLgId(), 0);
  EXPECT_EQ(lone->m_myBoxes[1]->getLgId(), 1);
  EXPECT_EQ(A->m_myBoxes[0]->getLgId(), 0);
}

}  // namespace
