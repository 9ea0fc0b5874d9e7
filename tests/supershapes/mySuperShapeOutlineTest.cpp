/*
 * Checks that mySuperShape::setPoints turns the union of its boxes into a closed rectilinear
 * outline in m_vpoints, repeating the first point at the end. It also checks that edgeCount, edge,
 * getPointX and getPointY agree with that point list. The parametrized cases compare the outline's
 * set of corners and the total length of its edges. A further test compares the outline of a lone
 * piece with that of the same rectangle split in two, and death tests cover assertions on
 * out-of-range indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "layout/myShape.h"
#include "layout/mySuperShape.h"

namespace {

struct Rect {
  int x1, y1, x2, y2;
};

using Corner = std::pair<int, int>;

struct OutlineCase {
  const char* name;
  std::vector<Rect> pieces;
  std::set<Corner> corners;  // the outline's corners, in any order
  int perimeter;
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineTest : public ::testing::TestWithParam<OutlineCase> {
 protected:
  // The fixture owns the boxes through unique_ptr, because shape.m_boxes holds raw pointers.
  // `pieces` is declared before `shape`, so the shape is destroyed first.
  void build(const std::vector<Rect>& rects) {
    for (const Rect& r : rects) {
      pieces.push_back(std::make_unique<myBox>(r.x1, r.y1, r.x2, r.y2));
      shape.m_boxes.push_back(pieces.back().get());
    }
    shape.setPoints();
  }

  std::vector<std::unique_ptr<myBox>> pieces;
  mySuperShape shape;
};

TEST_P(OutlineTest, ClosedRectilinearOutlineOfTheUnion) {
  const OutlineCase& c = GetParam();
  build(c.pieces);

  // An outline with k corners holds k + 1 points, since the first point is repeated to close it.
  const std::size_t k = c.corners.size();
  ASSERT_EQ(shape.m_vpoints.size(), k + 1);
  EXPECT_TRUE(shape.m_vpoints.front() == shape.m_vpoints.back());
  std::set<Corner> corners;
  for (std::size_t i = 0; i < k; ++i) corners.insert({shape.getPointX((int)i), shape.getPointY((int)i)});
  EXPECT_EQ(corners, c.corners);

  ASSERT_EQ(shape.edgeCount(), k);
  int horizontal = 0;
  int perimeter = 0;
  for (std::size_t i = 0; i < k; ++i) {
    // edge() returns by value, so `made` keeps the edge alive while `edge` points at it.
    const shapeEdge made = shape.edge(i);
    const shapeEdge* edge = &made;
    const vLib::vPoint& p = shape.m_vpoints[i];
    const vLib::vPoint& q = shape.m_vpoints[i + 1];
    EXPECT_EQ(edge->getLength(), std::abs(p.x() - q.x()) + std::abs(p.y() - q.y())) << "edge " << i;
    EXPECT_GT(edge->getLength(), 0);
    // An X-aligned edge is horizontal. Its position is the shared y, and its connector is the pair
    // of x values in walking order.
    if (edge->getAlignmentX()) {
      ++horizontal;
      EXPECT_EQ(edge->getEdgePosition(), p.y());
      EXPECT_EQ(edge->getEdgeConnector(), std::make_pair(p.x(), q.x()));
    } else {
      EXPECT_EQ(edge->getEdgePosition(), p.x());
      EXPECT_EQ(edge->getEdgeConnector(), std::make_pair(p.y(), q.y()));
    }
    perimeter += edge->getLength();
  }
  // A closed rectilinear outline alternates between horizontal and vertical edges, so exactly half
  // of them are horizontal.
  EXPECT_EQ(2 * horizontal, (int)k);
  EXPECT_EQ(perimeter, c.perimeter);
}

INSTANTIATE_TEST_SUITE_P(
    SuperShape, OutlineTest,
    ::testing::Values(
        OutlineCase{"OnePiece", {{0, 0, 100, 20}}, {{0, 0}, {100, 0}, {100, 20}, {0, 20}}, 240},
        OutlineCase{"AbuttingPieces",
                    {{0, 0, 60, 20}, {60, 0, 100, 20}},
                    {{0, 0}, {100, 0}, {100, 20}, {0, 20}},
                    240},
        OutlineCase{"OverlappingPieces",
                    {{0, 0, 70, 20}, {40, 0, 100, 20}},
                    {{0, 0}, {100, 0}, {100, 20}, {0, 20}},
                    240},
        OutlineCase{"LShape",
                    {{0, 0, 100, 20}, {80, 20, 100, 90}},
                    {{0, 0}, {100, 0}, {100, 90}, {80, 90}, {80, 20}, {0, 20}},
                    380}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

// The result includes the closing point, so it can be compared vertex for vertex, starting point
// included.
std::vector<std::pair<int, int>> outlineOf(const std::vector<Rect>& rects) {
  std::vector<std::unique_ptr<myBox>> pieces;
  mySuperShape shape;
  for (const Rect& r : rects) {
    pieces.push_back(std::make_unique<myBox>(r.x1, r.y1, r.x2, r.y2));
    shape.m_boxes.push_back(pieces.back().get());
  }
  shape.setPoints();
  std::vector<std::pair<int, int>> points;
  for (const vLib::vPoint& p : shape.m_vpoints) points.emplace_back(p.x(), p.y());
  return points;
}

// A lone piece takes a shortcut past the merge; its outline must be vertex for vertex the one the
// merge gives the same rectangle made of two pieces, and none for a piece without area.
TEST(Outline, LonePieceListedAsTheMergeListsIt) {
  for (const Rect& r : {Rect{0, 0, 100, 20}, Rect{-50, -300, -10, 40}, Rect{7, 7, 8, 9}}) {
    // For Rect{7, 7, 8, 9}, mid is 7 + 1 / 2 = 7, so the left half has zero width. That checks
    // that a degenerate half does not change the merged outline.
    const int mid = r.x1 + (r.x2 - r.x1) / 2;
    EXPECT_EQ(outlineOf({r}), outlineOf({{r.x1, r.y1, mid, r.y2}, {mid, r.y1, r.x2, r.y2}}));
  }
  EXPECT_TRUE(outlineOf({{0, 0, 0, 50}}).empty());
  EXPECT_TRUE(outlineOf({{0, 0, 0, 50}, {0, 50, 0, 90}}).empty());
}

TEST(OutlineDeath, EdgesOfAnEmptyOutlineAndPointsPastTheEndStop) {
  mySuperShape shape;
  // With no points there are no edges, and with a single point there are still none, since an edge
  // needs two points.
  EXPECT_EQ(shape.edgeCount(), 0u);
  EXPECT_DEATH(shape.edge(0), "i \\+ 1 < m_vpoints.size\\(\\)");
  shape.m_vpoints.emplace_back(0, 0);
  EXPECT_EQ(shape.edgeCount(), 0u);
  EXPECT_DEATH(shape.getPointX(1), "id < m_vpoints.size\\(\\)");
  EXPECT_DEATH(shape.getPointY(-1), "id < m_vpoints.size\\(\\)");
}

}  // namespace
