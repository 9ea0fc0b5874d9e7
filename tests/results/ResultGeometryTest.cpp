/*
 * Checks the result-geometry helpers with tables of cases. regionPolygons must turn boxes into
 * readable rectilinear polygons whose areas add up to the area of their union. DatabaseUnits must
 * map read coordinates back to database values. markerBetween must mark the space between two
 * boxes whichever is passed first. closestLinkedPieces must pick, for each pair of super-shapes,
 * the closest pair of linked pieces. Each table row is named in test output through its PrintTo
 * overload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "results/ResultGeometry.h"
#include "layout/myShape.h"
#include "layout/mySuperShape.h"

namespace {

// Twice the signed area of an open vertex list.
long long doubleArea(const DbPolygon& p) {
  // Shoelace sum: each edge adds the cross product of its endpoints, and the modulo closes the
  // list with the edge from the last vertex back to the first. For (0,0),(10,0),(10,10),(0,10) the
  // terms are 0, 100, 100 and 0, giving 200. The sign follows the orientation.
  long long sum = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    const DbPoint& a = p[k];
    const DbPoint& b = p[(k + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// What the reader demands of a polygon: axis-parallel edges, no vertex twice, no three
// consecutive vertices on one line.
void expectReadable(const DbPolygon& p) {
  // Fewer than four vertices cannot close an outline of axis-parallel edges, and the failing
  // ASSERT leaves this helper before the loop.
  ASSERT_GE(p.size(), 4u);
  std::set<std::pair<long long, long long>> seen;
  for (size_t k = 0; k < p.size(); ++k) {
    const DbPoint& a = p[k];
    const DbPoint& b = p[(k + 1) % p.size()];
    const DbPoint& c = p[(k + 2) % p.size()];
    EXPECT_TRUE(a.x == b.x || a.y == b.y) << "edge not axis-parallel";
    // Three consecutive vertices sharing an x or a y would put a vertex in the middle of a
    // straight edge.
    EXPECT_FALSE((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) << "collinear vertices";
    EXPECT_TRUE(seen.insert({a.x, a.y}).second) << "vertex (" << a.x << ", " << a.y << ") twice";
  }
}

struct RegionCase {
  const char* name;
  std::vector<DbBox> boxes;
  size_t polygons;
  long long area;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionPolygonsTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionPolygonsTest, SimplePolygonsCoveringTheUnion) {
  const RegionCase& c = GetParam();
  const std::vector<DbPolygon> polygons = regionPolygons(c.boxes);
  EXPECT_EQ(polygons.size(), c.polygons);
  long long area = 0;
  for (const DbPolygon& p : polygons) {
    expectReadable(p);
    area += std::llabs(doubleArea(p));
  }
  // Absolute values make orientation irrelevant, and doubleArea gives twice each area, so the
  // total is compared with 2 * c.area.
  EXPECT_EQ(area, 2 * c.area);
}

// Expected areas are those of the union. In the first row the second box adds 40 by 160 above the
// first and the third lies inside the second, so 4000 + 6400. The ring is 900 minus a hole of 100,
// and the self-touching outline is 300 + 200 + 100 + 100. Zero-width and zero-height boxes give no
// polygon.
INSTANTIATE_TEST_SUITE_P(
    Regions, RegionPolygonsTest,
    ::testing::Values(
        RegionCase{"OverlappingPiecesMergeIntoOneOutline", {{0, 0, 100, 40}, {60, 0, 100, 200}, {60, 30, 100, 90}}, 1,
                   100 * 40 + 40 * 160},
        RegionCase{"AbuttingPiecesLeaveNoSeam", {{-50, -10, 0, 10}, {0, -10, 70, 10}}, 1, 120 * 20},
        RegionCase{"CornerContactGivesTwoPolygons", {{0, 0, 10, 10}, {10, 10, 20, 20}}, 2, 200},
        // A ring: its hole cannot be part of one simple polygon, so it is cut into rectangles.
        RegionCase{"RingWithHoleAsRectangles", {{0, 0, 30, 10}, {0, 10, 10, 30}, {20, 10, 30, 30}, {10, 20, 20, 30}}, 4,
                   800},
        // An outline that meets itself at (20, 20) encloses a notch that is open at a corner.
        RegionCase{"SelfTouchingOutlineAsRectangles",
                   {{0, 0, 30, 10}, {0, 10, 10, 30}, {20, 10, 30, 20}, {10, 20, 20, 30}}, 4, 700},
        RegionCase{"EmptyBoxesDropped", {{0, 0, 0, 50}, {5, 5, 9, 5}}, 0, 0},
        RegionCase{"BeyondThirtyTwoBits", {{-5000000000LL, 0, 5000000000LL, 2}}, 1, 20000000000LL}));

// The reader turns a database value v into (int)(v * scale); writing must undo that exactly.
TEST(DatabaseUnitsTest, EveryReadCoordinateReadsBackUnchanged) {
  // Each scale passes through float as in the reader, including 0.1 and 7/3, which a float cannot
  // hold exactly. db steps across negative and positive values. With scale 0.5, db 7 reads as 3
  // after truncation, and a written 6 or 7 reads back as 3.
  for (const float scale : {1.0f, 10.0f, 0.5f, 2.5f, 0.1f, 0.3f, 7.0f / 3.0f}) {
    const DatabaseUnits units(scale);
    for (long long db = -2000; db <= 2000; db += 7) {
      const int read = (int)((double)db * (double)scale);
      const long long written = units(read);
      EXPECT_EQ((int)((double)written * (double)scale), read) << "scale " << scale << ", database value " << db;
    }
  }
}

TEST(DatabaseUnitsTest, OtherCoordinatesRoundToTheNearestUnit) {
  const DatabaseUnits units(10.0);
  // 1234 / 10 is 123.4 and gives 123; 1236 gives 124, and -1236 gives -124 where truncation would
  // give -123.
  EXPECT_EQ(units(1234), 123);
  EXPECT_EQ(units(1236), 124);
  EXPECT_EQ(units(-1236), -124);
}

struct MarkerCase {
  const char* name;
  vLib::vBox a, b;
  vLib::vBox marker;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerBetweenTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerBetweenTest, MarksTheSpaceBetweenTheBoxes) {
  const MarkerCase& c = GetParam();
  // Both argument orders must give the same marker.
  for (const bool swapped : {false, true}) {
    const vLib::vBox m = swapped ? markerBetween(c.b, c.a, 10) : markerBetween(c.a, c.b, 10);
    EXPECT_EQ(std::vector<int>({m.x1(), m.y1(), m.x2(), m.y2()}),
              std::vector<int>({c.marker.x1(), c.marker.y1(), c.marker.x2(), c.marker.y2()}));
  }
}

// In the second row the boxes are 4 apart in y, from 40 to 44. That gap is grown around its centre
// 42 to the 10 passed as the last argument, giving 37 to 47 over the shared x range 20 to 80.
// Overlapping or contained boxes give their common part.
INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerBetweenTest,
    ::testing::Values(MarkerCase{"TipToTipGap", {0, 0, 100, 40}, {180, 0, 300, 40}, {100, 0, 180, 40}},
                      MarkerCase{"SideBySideGapGrownToTheMinimum", {0, 0, 100, 40}, {20, 44, 80, 84}, {20, 37, 80, 47}},
                      MarkerCase{"DiagonalNegativeCoordinates", {-300, -300, -200, -260}, {-150, -200, -50, -160},
                                 {-200, -260, -150, -200}},
                      MarkerCase{"OverlapMarksTheCommonPart", {0, 0, 100, 40}, {50, 20, 200, 60}, {50, 20, 100, 40}},
                      MarkerCase{"ContainedBoxMarksItself", {0, 0, 100, 100}, {40, 40, 60, 60}, {40, 40, 60, 60}}));

// Two super-shapes of several pieces each; the conflict links of the pieces decide which pair
// of pieces is closest.
class ClosestLinkedPiecesTest : public ::testing::Test {
 protected:
  // The fixture owns each box through m_pieces while the super-shapes get plain pointers. m_pieces
  // is declared first, so it is destroyed after the super-shapes that point into it.
  myBox* piece(mySuperShape& s, int x1, int y1, int x2, int y2) {
    m_pieces.push_back(std::make_unique<myBox>(x1, y1, x2, y2));
    s.m_boxes.push_back(m_pieces.back().get());
    return m_pieces.back().get();
  }
  static void link(myBox* a, myBox* b) {
    a->m_conflictBoxes.insert(b);
    b->m_conflictBoxes.insert(a);
  }

  std::vector<std::unique_ptr<myBox>> m_pieces;
  mySuperShape m_s0, m_s1, m_s2;
  std::vector<mySuperShape*> m_dg{&m_s0, &m_s1, &m_s2};
};

TEST_F(ClosestLinkedPiecesTest, PicksTheClosestLinkedPiecesOfEachPair) {
  myBox* far0 = piece(m_s0, 0, 0, 100, 40);
  myBox* near0 = piece(m_s0, 100, 0, 200, 40);
  myBox* far1 = piece(m_s1, 0, 100, 100, 140);
  myBox* near1 = piece(m_s1, 120, 60, 200, 100);
  myBox* only2 = piece(m_s2, 300, 0, 400, 40);
  link(far0, far1);
  link(near0, near1);
  link(far0, near1);
  link(near0, only2);
  // Only linked pieces compete. For pair (0, 1), near0 and near1 are 20 apart in y over a shared x
  // range, far0 and far1 are 60 apart, and far0 and near1 are 20 apart in both x and y. Pair (0,
  // 2) has the single link near0-only2, and pair (1, 2) has none. Results follow the order of the
  // pairs.
  const auto closest = closestLinkedPieces(m_dg, {{0, 1}, {0, 2}, {1, 2}}, &myBox::m_conflictBoxes);
  ASSERT_EQ(closest.size(), 3u);
  EXPECT_EQ(closest[0], std::make_pair((const myBox*)near0, (const myBox*)near1));
  EXPECT_EQ(closest[1], std::make_pair((const myBox*)near0, (const myBox*)only2));
  EXPECT_EQ(closest[2], std::make_pair((const myBox*)nullptr, (const myBox*)nullptr)) << "no link between 1 and 2";
}

}  // namespace
