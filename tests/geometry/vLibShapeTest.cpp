/*
 * Checks vLib::vBox normalisation and the relations between two boxes: direction code, capped
 * distance, and overlap with and without touching. One table of cases drives a parameterised test.
 * Further tests cover intersection, isHor, and vShape's bounding box and point list. Several cases
 * sit at INT_MIN and INT_MAX, where gaps and their squares exceed 32 bits.
 */
#include <gtest/gtest.h>

#include <climits>

#include "geometry/vLibShape.h"

using vLib::vBox;

TEST(vBox, NormalisesCorners) {
  vBox b(10, 5, 0, 0);
  EXPECT_EQ(b.x1(), 0);
  EXPECT_EQ(b.x2(), 10);
  EXPECT_EQ(b.y1(), 0);
  EXPECT_EQ(b.y2(), 5);

  b.set(3, 9, -4, -1);
  EXPECT_EQ(b.x1(), -4);
  EXPECT_EQ(b.x2(), 3);
  EXPECT_EQ(b.y1(), -1);
  EXPECT_EQ(b.y2(), 9);
}

// Relations of box b seen from box a: direction code, capped distance, overlap with and
// without touch. Distance and overlap must not depend on the order of the two boxes.
struct BoxPairCase {
  const char* name;
  vBox a, b;
  int cap;
  // Codes as the table uses them: 0 above, 1 right, 2 left, 3 below, 4 upper right, 5 upper left,
  // 6 lower left, 7 lower right, 8 overlapping or inside.
  int direction;
  int distance;
  bool overlapTouch;
  bool overlapOpen;
};

// Exceeds every gap in the cases that use it, so those distances are uncapped.
constexpr int kBig = 12345678;

// In Gaps3And4, right edge 10 against left edge 13 gives an x gap of 3, and top 10 against bottom
// 14 gives a y gap of 4, for a distance of 5; with a cap of 4 the result is 4. Gaps of 1 and 1
// give 1, not 1.41. Shared edges and corners have distance 0 and overlap only when touching
// counts.
const BoxPairCase kBoxPairs[] = {
    {"SharedEdgeRight", {0, 0, 1, 1}, {1, 0, 2, 1}, kBig, 1, 0, true, false},
    {"SharedEdgeAbove", {0, 0, 1, 1}, {0, 1, 1, 2}, kBig, 0, 0, true, false},
    {"CornerTouchUpperRight", {0, 0, 1, 1}, {1, 1, 2, 2}, kBig, 4, 0, true, false},
    {"CornerTouchLowerLeft", {0, 0, 1, 1}, {-1, -1, 0, 0}, kBig, 6, 0, true, false},
    {"SegmentInsideBox", {0, 0, 10, 10}, {5, 0, 5, 10}, kBig, 8, 0, false, false},
    // Both degenerate and equal: the right test comes first, so this is "right", not overlap.
    {"SegmentAgainstItself", {5, 0, 5, 10}, {5, 0, 5, 10}, kBig, 1, 0, false, false},
    {"Gaps3And4", {0, 0, 10, 10}, {13, 14, 20, 20}, kBig, 4, 5, false, false},
    {"Gaps3And4Cap4", {0, 0, 10, 10}, {13, 14, 20, 20}, 4, 4, 4, false, false},
    {"Gaps3And50Cap10", {0, 0, 10, 10}, {13, 60, 20, 70}, 10, 4, 10, false, false},
    {"DiagonalGaps1And1", {0, 0, 10, 10}, {-5, -5, -1, -1}, kBig, 6, 1, false, false},
    {"UpperLeft", {0, 0, 10, 10}, {-20, 26, -12, 40}, kBig, 5, 20, false, false},
    {"LowerRight", {0, 0, 10, 10}, {16, -20, 30, -8}, kBig, 7, 10, false, false},
    {"Containment", {0, 0, 100, 100}, {10, 10, 20, 20}, kBig, 8, 0, true, true},
    {"PartialOverlap", {0, 0, 10, 10}, {5, 5, 15, 15}, kBig, 8, 0, true, true},
    {"StraightLeftGap", {0, 0, 10, 10}, {-130, 2, -120, 8}, kBig, 2, 120, false, false},
    {"StraightLeftGapCapped", {0, 0, 10, 10}, {-130, 2, -120, 8}, 100, 2, 100, false, false},
    {"StraightBelowGap", {0, 0, 10, 10}, {0, -20, 10, -5}, kBig, 3, 5, false, false},
    // The squares of these gaps do not fit in 32 bits.
    {"DiagonalSquaresBeyond32Bits", {0, 0, 10, 10}, {60010, 80010, 60020, 80020}, kBig, 4, 100000, false, false},
    {"FarCornersOfTheCoordinateRange", {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10},
     {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, INT_MAX, 4, INT_MAX, false, false},
    {"StraightGapBeyondIntMax", {INT_MIN, 0, INT_MIN + 1, 1}, {INT_MAX - 1, 0, INT_MAX, 1}, INT_MAX, 1, INT_MAX,
     false, false},
    {"SmallGapsNearTheLimits", {INT_MAX - 20, INT_MAX - 20, INT_MAX - 10, INT_MAX - 10},
     {INT_MAX - 7, INT_MAX - 6, INT_MAX, INT_MAX}, kBig, 4, 5, false, false},
    {"BoxSpanningTheWholeRange", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-5, -5, 5, 5}, kBig, 8, 0, true, true},
};

class BoxPairTest : public testing::TestWithParam<BoxPairCase> {};

TEST_P(BoxPairTest, DirectionDistanceAndOverlap) {
  const BoxPairCase& c = GetParam();
  EXPECT_EQ(vLib::box2BoxDirection(c.a, c.b), c.direction);
  EXPECT_EQ(vLib::box2BoxDist(c.a, c.b, c.cap), c.distance);
  EXPECT_EQ(vLib::box2BoxDist(c.b, c.a, c.cap), c.distance);
  EXPECT_EQ(c.a.overlaps(c.b, true), c.overlapTouch);
  EXPECT_EQ(c.b.overlaps(c.a, true), c.overlapTouch);
  EXPECT_EQ(c.a.overlaps(c.b, false), c.overlapOpen);
  EXPECT_EQ(c.b.overlaps(c.a, false), c.overlapOpen);
}

// Each case's name becomes its test name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(vBox, BoxPairTest, testing::ValuesIn(kBoxPairs),
                         [](const testing::TestParamInfo<BoxPairCase>& info) { return info.param.name; });

// Each axis takes the larger low and the smaller high, so x gives 20 above 10, which marks the box
// empty, while y stays 5 to 8.
TEST(vBox, IntersectionOfDisjointBoxesIsEmptyWithoutComplaint) {
  int x1, y1, x2, y2;
  vBox(0, 0, 10, 10).intersection(vBox(20, 5, 30, 8), x1, y1, x2, y2);
  EXPECT_EQ(x1, 20);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(x2, 10);
  EXPECT_EQ(y2, 8);
  EXPECT_GT(x1, x2);
}

// Holds when width is at least height. The last box is 2^31 wide and 2^32 - 1 tall, both beyond
// int.
TEST(vBox, SquareCountsAsHorizontal) {
  EXPECT_TRUE(vBox(0, 0, 5, 5).isHor());
  EXPECT_TRUE(vBox(0, 0, 6, 5).isHor());
  EXPECT_FALSE(vBox(0, 0, 5, 6).isHor());
  EXPECT_FALSE(vBox(INT_MIN, INT_MIN, 0, INT_MAX).isHor());
}

// setPoints appends rather than replaces, so two calls leave three points.
TEST(vShape, BoundingBoxIsNormalisedAndPointsAppend) {
  vLib::vShape shape(100, 50, 0, 0);
  EXPECT_EQ(shape.x1(), 0);
  EXPECT_EQ(shape.y2(), 50);
  EXPECT_EQ(shape.dx(), 100);
  shape.setPoints({{0, 0}, {100, 0}});
  shape.setPoints({{100, 50}});
  ASSERT_EQ(shape.m_vpoints.size(), 3u);
  EXPECT_TRUE(shape.m_vpoints[2] == vLib::vPoint(100, 50));
}
