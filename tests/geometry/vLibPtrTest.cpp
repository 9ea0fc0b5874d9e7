#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run/messages.h"
#include "layout/myShape.h"
#include "geometry/vLibCornerSet.h"
#include "geometry/vLibPtr.h"
#include "support/RectilinearPolygons.h"

using vLib::PTR;
using vLib::vPoint;
using polygons::Polygon;

namespace {

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

std::vector<Rect> rects(const std::vector<myBox>& boxes) {
  std::vector<Rect> out;
  for (const myBox& b : boxes) out.push_back({b.x1(), b.y1(), b.x2(), b.y2()});
  return out;
}

// Twice the signed area of a polygon (shoelace), in 64 bits.
long long doubleArea(const std::vector<vPoint>& points) {
  long long sum = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const vPoint& a = points[i];
    const vPoint& b = points[(i + 1) % points.size()];
    sum += (long long)a.x() * b.y() - (long long)b.x() * a.y();
  }
  return sum < 0 ? -sum : sum;
}

// FNV-1a over 64-bit values.
class Digest {
 public:
  void add(long long value) {
    for (int byte = 0; byte < 8; ++byte) {
      m_hash ^= (uint64_t)(value >> (8 * byte)) & 0xff;
      m_hash *= 1099511628211ull;
    }
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)m_hash);
    return text;
  }

 private:
  uint64_t m_hash = 14695981039346656037ull;
};

// The grid polygon of the cells placed at random: grid lines, symmetry, start and direction.
Polygon placedAtRandom(std::mt19937& random, const polygons::Cells& cells) {
  const Polygon grid = polygons::outline(cells);
  const bool equal = random() % 3 == 0;
  const std::vector<int> xs = polygons::gridLines(random, cells.width() + 1, equal);
  const std::vector<int> ys = polygons::gridLines(random, cells.height() + 1, equal);
  return polygons::placed(grid, xs, ys, (int)(random() % 8), random() % grid.size(), random() % 2 == 0);
}

// Simple rectilinear polygons of 4 to 200 vertices: staircases, combs, notched frames,
// spirals and random blobs, placed at random; and some of them with an extra first vertex in
// the middle of the closing edge, which the converter cannot finish.
std::vector<Polygon> corpus() {
  std::mt19937 random(2108);
  std::vector<Polygon> shapes;
  for (int n = 1; n <= 60; ++n) shapes.push_back(placedAtRandom(random, polygons::staircaseCells(n)));
  for (int round = 0; round < 4; ++round)
    for (int teeth = 1; teeth <= 45; ++teeth) shapes.push_back(placedAtRandom(random, polygons::combCells(random, teeth)));
  for (int round = 0; round < 12; ++round)
    for (int rooms = 1; rooms <= 8; ++rooms)
      shapes.push_back(placedAtRandom(random, polygons::notchedFrameCells(random, rooms)));
  for (int round = 0; round < 6; ++round)
    for (int turns = 1; turns <= 12; ++turns) shapes.push_back(placedAtRandom(random, polygons::spiralCells(turns)));
  while (shapes.size() < 3000) {
    const int width = polygons::uniform(random, 2, 40), height = polygons::uniform(random, 2, 40);
    const int size = polygons::uniform(random, 1, width * height);
    const Polygon polygon = placedAtRandom(random, polygons::blobCells(random, width, height, size));
    if (polygon.size() <= 200) shapes.push_back(polygon);
  }
  for (size_t k = 0; k < 100; ++k) {
    Polygon polygon = shapes[k * 29];
    const vPoint& last = polygon.back();
    const vPoint& first = polygon.front();
    if ((last.x() + first.x()) % 2 != 0 || (last.y() + first.y()) % 2 != 0) continue;
    polygon.insert(polygon.begin(), vPoint((last.x() + first.x()) / 2, (last.y() + first.y()) / 2));
    shapes.push_back(polygon);
  }
  return shapes;
}

// The converter's answer for one polygon: whether it converted, and every rectangle in order.
std::string conversionDigest(const Polygon& polygon) {
  std::vector<vPoint> points = polygon;
  std::vector<myBox> out;
  Digest digest;
  digest.add(PTR::polygon2Rect(points, out));
  digest.add((long long)out.size());
  for (const myBox& b : out) {
    digest.add(b.x1());
    digest.add(b.y1());
    digest.add(b.x2());
    digest.add(b.y2());
  }
  return digest.hex();
}

// The corpus's size and vertices, then one conversion digest per polygon.
std::string corpusRecord(const std::vector<Polygon>& shapes) {
  Digest vertices;
  for (const Polygon& polygon : shapes) {
    vertices.add((long long)polygon.size());
    for (const vPoint& p : polygon) {
      vertices.add(p.x());
      vertices.add(p.y());
    }
  }
  std::ostringstream record;
  record << "corpus " << shapes.size() << " " << vertices.hex() << "\n";
  for (const Polygon& polygon : shapes) record << conversionDigest(polygon) << "\n";
  return record.str();
}

// The vertices without consecutive repeats (around the wrap too), as edge contacts are judged.
Polygon withoutRepeats(const Polygon& polygon) {
  Polygon corners;
  for (const vPoint& p : polygon)
    if (corners.empty() || !(corners.back() == p)) corners.push_back(p);
  while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
  return corners;
}

// Whether edges i and j of the polygon (axis-parallel, without repeats) meet other than
// consecutive edges at their shared vertex, and whether the point lies where they meet.
bool meetWrongly(const Polygon& corners, size_t i, size_t j, const vPoint* at = nullptr) {
  const size_t n = corners.size();
  const vLib::vBox a(corners[i].x(), corners[i].y(), corners[(i + 1) % n].x(), corners[(i + 1) % n].y());
  const vLib::vBox b(corners[j].x(), corners[j].y(), corners[(j + 1) % n].x(), corners[(j + 1) % n].y());
  int x1, y1, x2, y2;
  a.intersection(b, x1, y1, x2, y2);
  if (x1 > x2 || y1 > y2) return false;
  const bool consecutive = (i + 1) % n == j || (j + 1) % n == i;
  if (consecutive && x1 == x2 && y1 == y2) return false;
  return at == nullptr || (at->x() >= x1 && at->x() <= x2 && at->y() >= y1 && at->y() <= y2);
}

// The edge-contact rule checked on every pair of edges.
bool touchesByPairs(const Polygon& polygon, const vPoint* at = nullptr) {
  const Polygon corners = withoutRepeats(polygon);
  if (corners.size() < 4) return false;
  for (size_t i = 0; i < corners.size(); ++i)
    for (size_t j = i + 1; j < corners.size(); ++j)
      if (meetWrongly(corners, i, j, at)) return true;
  return false;
}

// A closed walk of h horizontal and h vertical moves between grid values 0 to 4: vertex 2k is
// (x[k], y[k]), vertex 2k + 1 is (x[k + 1], y[k]).
Polygon randomWalk(std::mt19937& random, int h) {
  std::vector<int> xs, ys;
  for (int k = 0; k < h; ++k) {
    xs.push_back(polygons::uniform(random, 0, 4));
    ys.push_back(polygons::uniform(random, 0, 4));
  }
  Polygon walk;
  for (int k = 0; k < h; ++k) {
    walk.emplace_back(xs[k], ys[k]);
    walk.emplace_back(xs[(k + 1) % h], ys[k]);
  }
  return walk;
}

bool anyCollinearTriple(const Polygon& polygon) {
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const vPoint& a = polygon[i];
    const vPoint& b = polygon[(i + 1) % n];
    const vPoint& c = polygon[(i + 2) % n];
    if ((a.x() == b.x() && b.x() == c.x()) || (a.y() == b.y() && b.y() == c.y())) return true;
  }
  return false;
}

// Rectangles that do not overlap and whose areas add up to the polygon's.
void expectTiling(const Polygon& polygon, const std::vector<myBox>& out) {
  long long area = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    area += (long long)out[i].dx() * out[i].dy();
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(out[i].overlaps(out[j], false)) << i << " " << j;
  }
  EXPECT_EQ(2 * area, doubleArea(polygon));
}

const std::vector<vPoint> kLShape{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

}  // namespace

TEST(PTR, CutsTheWorkedShapesIntoTheirSlabs) {
  struct Case {
    const char* name;
    std::vector<vPoint> polygon;
    std::vector<Rect> expected;
  };
  const Case cases[] = {
      {"rectangle", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {{0, 0, 100, 50}}},
      {"rectangle clockwise", {{0, 0}, {0, 50}, {100, 50}, {100, 0}}, {{0, 0, 100, 50}}},
      {"L shape", kLShape, {{0, 0, 20, 10}, {0, 10, 10, 30}}},
      {"symmetric L: a tie cuts the bottom slab", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
       {{0, 0, 20, 10}, {0, 10, 10, 20}}},
      // No vertex lies above the stem's top within its span, so the bottom slab takes the whole stem.
      {"T", {{0, 0}, {10, 0}, {10, 20}, {30, 20}, {30, 30}, {-20, 30}, {-20, 20}, {0, 20}},
       {{0, 0, 10, 20}, {-20, 20, 30, 30}}},
      // The notch floor is nearer than the next column, so the left slabs win twice.
      {"U", {{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}, {10, 5}, {10, 10}, {0, 10}},
       {{0, 0, 10, 10}, {10, 0, 20, 5}, {20, 0, 30, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<vPoint> points = c.polygon;
    std::vector<myBox> out;
    EXPECT_TRUE(PTR::polygon2Rect(points, out)) << c.name;
    EXPECT_EQ(rects(out), c.expected) << c.name;
    EXPECT_TRUE(points.empty()) << c.name;
  }
}

TEST(PTR, FindsTheCornersOfTheWorkedLShape) {
  const vLib::CornerSet corners(kLShape);
  vPoint Pk, Pl, Pm, Vk, Vl, Vm;
  ASSERT_TRUE(PTR::findPkPlPm(corners, Pk, Pl, Pm));
  ASSERT_TRUE(PTR::findVkVlVm(corners, Vk, Vl, Vm));
  EXPECT_EQ(Pk, vPoint(0, 0));
  EXPECT_EQ(Pl, vPoint(20, 0));
  EXPECT_EQ(Pm, vPoint(10, 10));
  EXPECT_EQ(Vk, vPoint(0, 0));
  EXPECT_EQ(Vl, vPoint(0, 30));
  EXPECT_EQ(Vm, vPoint(10, 10));
}

TEST(PTR, RangeSearchesIncludeTheirBoundsAndAnswerNoneWhenEmpty) {
  const vLib::CornerSet points({{0, 0}, {10, 5}, {20, 3}, {30, 1}});
  EXPECT_EQ(PTR::getHorRangeNext(points, 10, 20, 0), 3);
  EXPECT_EQ(PTR::getHorRangeNext(points, 0, 10, 5), PTR::kNone);
  EXPECT_EQ(PTR::getVerRangeNext(points, 1, 3, 0), 20);
  EXPECT_EQ(PTR::getVerRangeNext(points, 0, 5, 30), PTR::kNone);
  // Above the second-lowest row of the range, as the cut asks after finding the bottom slab.
  EXPECT_EQ(PTR::getHorRangeNext(points, 0, INT_MAX, 1), 3);
  EXPECT_EQ(PTR::getVerRangeNext(points, 0, 5, 10), 20);
  EXPECT_EQ(PTR::kNone, 1073741823);
}

TEST(PTR, ToggleAddsAMissingPointAndRemovesEveryCopyOfAPresentOne) {
  vLib::CornerSet points({{1, 1}, {2, 2}, {1, 1}, {3, 3}});
  EXPECT_EQ(points.size(), 4u);
  PTR::F(points, 1, 1);
  EXPECT_EQ(points.points(), (std::vector<vPoint>{{2, 2}, {3, 3}}));
  PTR::F(points, 2, 3);
  EXPECT_EQ(points.points(), (std::vector<vPoint>{{2, 2}, {2, 3}, {3, 3}}));
}

TEST(PTR, AppendsAfterBoxesAlreadyInTheOutput) {
  std::vector<vPoint> points{{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  std::vector<myBox> out{myBox(7, 7, 9, 9)};
  ASSERT_TRUE(PTR::polygon2Rect(points, out));
  EXPECT_EQ(rects(out), (std::vector<Rect>{{7, 7, 9, 9}, {0, 0, 5, 5}}));
}

TEST(PTR, CollinearCheckRejectsConsecutiveTriplesButNotTheWrapAround) {
  struct Case {
    const char* name;
    std::vector<vPoint> polygon;
    bool rejected;
  };
  const Case cases[] = {
      {"first three on a vertical line", {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}, true},
      {"middle three on a horizontal line", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}}, true},
      {"only last, first and second on a line", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    std::vector<vPoint> points = c.polygon;
    std::vector<myBox> out;
    testing::internal::CaptureStdout();
    const bool converted = PTR::polygon2Rect(points, out);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(PTR::findLine(c.polygon), c.rejected) << c.name;
    EXPECT_EQ(printed, "") << c.name;  // the reader, not the converter, tells the user
    if (c.rejected) {
      EXPECT_FALSE(converted) << c.name;
      EXPECT_EQ(points, c.polygon) << c.name;
      EXPECT_TRUE(out.empty()) << c.name;
    } else {
      // The straight-edge vertex leaves an unclosable remainder after the first slab.
      EXPECT_FALSE(converted) << c.name;
      EXPECT_EQ(rects(out), (std::vector<Rect>{{0, 0, 5, 10}})) << c.name;
    }
  }
}

TEST(PTR, GapsNearTheCoordinateLimitDoNotOverflow) {
  const int m = 1073741822;
  std::vector<vPoint> points{{-m, -m}, {m, -m}, {m, 0}, {0, 0}, {0, m}, {-m, m}};
  std::vector<myBox> out;
  ASSERT_TRUE(PTR::polygon2Rect(points, out));
  EXPECT_EQ(rects(out), (std::vector<Rect>{{-m, -m, m, 0}, {-m, 0, 0, m}}));
}

TEST(PTR, ManyVertexPolygonIsTiledExactly) {
  const std::vector<vPoint> polygon = polygons::staircase(300, 7);
  std::vector<vPoint> points = polygon;
  std::vector<myBox> out;
  ASSERT_TRUE(PTR::polygon2Rect(points, out));
  expectTiling(polygon, out);
}

// 64,002 vertices. Every pass ties the bottom slab (the lowest row) with the left one and so
// cuts the row.
TEST(PTR, CutsALongStaircaseRowByRow) {
  const int n = 32000, s = 60;
  std::vector<vPoint> points = polygons::staircase(n, s);
  std::vector<myBox> out;
  ASSERT_TRUE(PTR::polygon2Rect(points, out));
  std::vector<Rect> rows;
  for (int k = 0; k < n; ++k) rows.push_back({0, k * s, (n - k) * s, (k + 1) * s});
  EXPECT_EQ(rects(out), rows);
}

TEST(PTR, InputOutsideTheContractTerminates) {
  const std::vector<std::vector<vPoint>> polygons{
      {{0, 0}, {10, 10}, {0, 20}, {-10, 10}},                                   // slanted edges
      {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}, {0, 10}, {10, 10}},  // self-touching
      {{0, 0}, {20, 0}, {20, 10}, {-5, 10}, {-5, 5}, {5, 5}, {5, 20}, {0, 20}},     // self-intersecting
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}},                   // duplicate vertices
      {{0, 0}, {10, 0}, {10, 10}},                                              // too few vertices
  };
  for (const std::vector<vPoint>& polygon : polygons) {
    std::vector<vPoint> points = polygon;
    std::vector<myBox> out;
    testing::internal::CaptureStdout();
    const bool converted = PTR::polygon2Rect(points, out);
    testing::internal::GetCapturedStdout();
    if (converted) {
      EXPECT_TRUE(points.empty());
    }
  }
  std::mt19937 random(11);
  testing::internal::CaptureStdout();
  for (int round = 0; round < 2000; ++round) {
    std::vector<vPoint> points;
    for (int i = 4 + round % 9; i > 0; --i) points.emplace_back(random() % 6, random() % 6);
    std::vector<myBox> out;
    PTR::polygon2Rect(points, out);
    EXPECT_LE(out.size(), 12u);
  }
  testing::internal::GetCapturedStdout();
}

// Polygons whose boundary crosses or touches itself are rejected before any cut, silently (the
// reader reports them); the first contact is found by a sweep. Degenerate polygons are left
// to the cut.
TEST(PTR, RejectsPolygonsWhoseEdgesCrossOrTouch) {
  struct Case {
    const char* name;
    Polygon polygon;
    bool touches;
    vPoint contact;
  };
  const Case cases[] = {
      {"bow-tie: two squares crossing at one point", {{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, -10}, {0, -10}},
       true, {10, 0}},
      {"figure eight through one vertex", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
       true, {10, 10}},
      {"loop crossing three edges", {{0, 0}, {20, 0}, {20, 10}, {-5, 10}, {-5, 5}, {5, 5}, {5, 20}, {0, 20}}, true,
       {0, 5}},
      {"two squares traced along their shared side",
       {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {10, 0}},
      {"rectangle", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, false, {}},
      {"L shape", kLShape, false, {}},
      {"straight vertex across the wrap", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false, {}},
      {"closing vertex repeated", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false, {}},
      {"slanted edges are left out", {{0, 0}, {10, 10}, {0, 20}, {-10, 10}}, false, {}},
      {"fewer than four corners", {{0, 0}, {10, 0}, {10, 10}, {10, 10}}, false, {}},
  };
  for (const Case& c : cases) {
    vPoint contact(-1, -1);
    EXPECT_EQ(PTR::findEdgeContact(c.polygon, contact), c.touches) << c.name;
    if (!c.touches) continue;
    EXPECT_EQ(contact, c.contact) << c.name;
    std::vector<vPoint> points = c.polygon;
    std::vector<myBox> out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PTR::polygon2Rect(points, out)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_EQ(points, c.polygon) << c.name;
  }
}

// A shape with holes written as one polygon: its boundary reaches each hole through a zero-width
// slit, two edges along one line in opposite directions, which cancel. It is cut as the region
// it bounds, holes left out; slits and spikes that end in the shape add nothing. Contacts that
// are not such slits still reject the polygon.
TEST(PTR, CutsPolygonsWithSlitsAsTheRegionTheyBound) {
  struct Case {
    const char* name;
    Polygon polygon;
    bool cut;
    std::vector<vLib::vBox> holes;
  };
  const Case cases[] = {
      {"one hole reached from below",
       {{0, 0}, {50, 0}, {50, 40}, {40, 40}, {40, 60}, {60, 60}, {60, 40}, {50, 40}, {50, 0}, {100, 0}, {100, 100}, {0, 100}},
       true, {{40, 40, 60, 60}}},
      {"a second hole reached through the first",
       {{0, 0}, {50, 0}, {50, 20}, {40, 20}, {40, 40}, {45, 40}, {45, 70}, {40, 70}, {40, 90}, {60, 90}, {60, 70},
        {45, 70}, {45, 40}, {60, 40}, {60, 20}, {50, 20}, {50, 0}, {100, 0}, {100, 100}, {0, 100}},
       true, {{40, 20, 60, 40}, {40, 70, 60, 90}}},
      {"slit from the top ending inside", {{15, 10}, {15, 20}, {0, 20}, {0, 0}, {30, 0}, {30, 20}, {15, 20}}, true, {}},
      {"spike across the wrap", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 20}}, true, {}},
      {"hole traced the same way as the outer boundary",
       {{0, 0}, {50, 0}, {50, 50}, {40, 50}, {40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 50}, {50, 50}, {50, 0},
        {100, 0}, {100, 100}, {0, 100}},
       false, {}},
      {"two squares traced along their shared side the same way",
       {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}, {0, 10}}, false, {}},
      {"figure eight through one vertex", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}},
       false, {}},
      {"hole touching the outer boundary at a corner",
       {{0, 0}, {50, 0}, {50, 40}, {40, 40}, {40, 60}, {60, 60}, {60, 40}, {50, 40}, {50, 0}, {100, 0}, {100, 100},
        {60, 100}, {60, 60}, {60, 100}, {0, 100}},
       false, {}},
  };
  for (const Case& c : cases) {
    std::vector<vPoint> points = c.polygon;
    std::vector<myBox> out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PTR::polygon2Rect(points, out), c.cut) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    if (!c.cut) {
      EXPECT_TRUE(out.empty()) << c.name;
      continue;
    }
    EXPECT_TRUE(points.empty()) << c.name;
    expectTiling(c.polygon, out);
    for (const myBox& box : out)
      for (const vLib::vBox& hole : c.holes) EXPECT_FALSE(box.overlaps(hole, false)) << c.name;
  }
}

// On closed walks over a small grid, where crossings, touches, overlaps, repeats and straight
// vertices abound: the sweep finds a contact exactly when some pair of edges meets wrongly, and
// at a point where such a pair meets; what passes every check is cut into a tiling.
TEST(PTR, EdgeContactAgreesWithEveryPairOfEdges) {
  std::mt19937 random(21);
  int touching = 0, tiled = 0;
  for (int round = 0; round < 30000; ++round) {
    const Polygon walk = randomWalk(random, 2 + round % 7);
    vPoint contact;
    const bool touches = PTR::findEdgeContact(walk, contact);
    ASSERT_EQ(touches, touchesByPairs(walk)) << round;
    if (touches) {
      ++touching;
      EXPECT_TRUE(touchesByPairs(walk, &contact)) << round;
    } else if (walk.size() >= 4 && !anyCollinearTriple(walk)) {
      ++tiled;
      std::vector<vPoint> points = walk;
      std::vector<myBox> out;
      EXPECT_TRUE(PTR::polygon2Rect(points, out)) << round;
      expectTiling(walk, out);
    }
  }
  EXPECT_GT(touching, 10000);
  EXPECT_GT(tiled, 1000);
}

// The rectangles of every corpus polygon, in order, digested as the converter cut them when the
// record was made; a changed corpus shows in the first line. On a difference the record of
// this build is written to the test's temporary directory.
TEST(PTR, CutsTheCorpusAsRecorded) {
  const std::string recordPath = std::string(KERFEL_TEST_DATA) + "/ptr_corpus.txt";
  std::string recorded;
  for (std::ifstream in(recordPath); in;) {
    std::string line;
    if (std::getline(in, line) && !line.empty() && line[0] != '#') recorded += line + "\n";
  }
  testing::internal::CaptureStdout();
  const std::string actual = corpusRecord(corpus());
  testing::internal::GetCapturedStdout();
  if (actual != recorded) {
    const std::string written = testing::TempDir() + "ptr_corpus.txt";
    std::ofstream(written) << actual;
    std::istringstream a(actual), r(recorded);
    std::string lineA, lineR;
    int number = 0;
    while (std::getline(a, lineA) && std::getline(r, lineR) && lineA == lineR) ++number;
    FAIL() << "line " << number + 1 << " differs from " << recordPath << " (this build's record: " << written << ")";
  }
}
