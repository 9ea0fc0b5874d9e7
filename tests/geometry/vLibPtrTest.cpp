#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run/messages.h"
#include "layout/myShape.h"
#include "geometry/vLibPtr.h"

using vLib::PTR;
using vLib::vPoint;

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

// A staircase of n steps of size s: 2n + 2 vertices, area s^2 n (n + 1) / 2.
std::vector<vPoint> staircase(int n, int s) {
  std::vector<vPoint> points{{0, 0}};
  for (int i = n; i >= 1; --i) {
    points.emplace_back(i * s, (n - i) * s);
    points.emplace_back(i * s, (n - i + 1) * s);
  }
  points.emplace_back(0, n * s);
  return points;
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
  const std::vector<vPoint> polygon = staircase(300, 7);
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
