#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run/messages.h"
#include "layout/myShape.h"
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
  vPoint Pk, Pl, Pm, Vk, Vl, Vm;
  ASSERT_TRUE(PTR::findPkPlPm(kLShape, Pk, Pl, Pm));
  ASSERT_TRUE(PTR::findVkVlVm(kLShape, Vk, Vl, Vm));
  EXPECT_EQ(Pk, vPoint(0, 0));
  EXPECT_EQ(Pl, vPoint(20, 0));
  EXPECT_EQ(Pm, vPoint(10, 10));
  EXPECT_EQ(Vk, vPoint(0, 0));
  EXPECT_EQ(Vl, vPoint(0, 30));
  EXPECT_EQ(Vm, vPoint(10, 10));
}

TEST(PTR, RangeSearchesIncludeTheirBoundsAndAnswerNoneWhenEmpty) {
  const std::vector<vPoint> points{{0, 0}, {10, 5}, {20, 3}, {30, 1}};
  EXPECT_EQ(PTR::getHorRangeNext(points, 10, 20, 0), 3);
  EXPECT_EQ(PTR::getHorRangeNext(points, 0, 10, 5), PTR::kNone);
  EXPECT_EQ(PTR::getVerRangeNext(points, 1, 3, 0), 20);
  EXPECT_EQ(PTR::getVerRangeNext(points, 0, 5, 30), PTR::kNone);
  EXPECT_EQ(PTR::kNone, 1073741823);
}

TEST(PTR, ToggleAppendsAMissingPointAndRemovesEveryCopyOfAPresentOne) {
  std::vector<vPoint> points{{1, 1}, {2, 2}, {1, 1}, {3, 3}};
  PTR::F(points, 1, 1);
  EXPECT_EQ(points, (std::vector<vPoint>{{2, 2}, {3, 3}}));
  PTR::F(points, 4, 4);
  EXPECT_EQ(points, (std::vector<vPoint>{{2, 2}, {3, 3}, {4, 4}}));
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
    if (c.rejected) {
      EXPECT_FALSE(converted) << c.name;
      EXPECT_EQ(printed, msg::kCollinear) << c.name;
      EXPECT_EQ(points, c.polygon) << c.name;
      EXPECT_TRUE(out.empty()) << c.name;
    } else {
      EXPECT_EQ(printed, "") << c.name;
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
  long long area = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    area += (long long)out[i].dx() * out[i].dy();
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(out[i].overlaps(out[j], false)) << i << " " << j;
  }
  EXPECT_EQ(2 * area, doubleArea(polygon));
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
