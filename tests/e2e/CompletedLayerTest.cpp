// The decomposed layer of a "-complete" run, read back and judged here on its own geometry, not
// with the program's conflict code: every wire is on mask 0 or 1, no end-cut cuts into a wire,
// the completion's end-cuts overlap no other end-cut, and the conflicts counted geometrically
// are the conflicts the run reports.
//
// Two shapes of the written layer conflict when they are on one mask, belong to different input
// wires (the super-shapes of one wire never conflict) and some rectangles of theirs are closer
// than the spacing (120: the truncated Euclidean distance between rectangles is below 120, that
// is, its square is below 120 * 120). The conflict is resolved by an end-cut between the two: a
// rectangle of the cut layer that has a side of positive length in common with each, as every
// end-cut candidate has with the two edges it spans. The model also counts as resolved a
// conflict whose two shapes are both joined by end-cuts to a third shape on their mask that
// conflicts with both (a short end-cut cycle), unless the pair has room for an end-cut of its
// own; room is judged here by the common case, two facing sides 15 to 120 apart over a common
// span of 15 to 120 with nothing between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/RunKerfel.h"
#include "support/ResultFileParsing.h"

namespace {

using resultfiles::Element;
using resultfiles::LayoutFile;

constexpr long long kSpacing = 120;  // "-mindp" by default, in nanometres
constexpr long long kNarrowestCut = 15;
constexpr long long kWidestCut = 120;
constexpr int kLayer = 1, kCutLayer = 101;

struct Box {
  long long x1, y1, x2, y2;
};

bool operator<(const Box& a, const Box& b) {
  return std::make_pair(std::make_pair(a.x1, a.y1), std::make_pair(a.x2, a.y2)) <
         std::make_pair(std::make_pair(b.x1, b.y1), std::make_pair(b.x2, b.y2));
}

// The rectangles of a rectilinear polygon, in nanometres: between every two consecutive vertex
// heights, the stretches inside the polygon by the even-odd rule over its vertical edges.
std::vector<Box> boxesOf(const Element& polygon, double nmPerUnit) {
  std::vector<std::pair<long long, long long>> points;
  for (const auto& [x, y] : polygon.xy) points.emplace_back(std::llround(x * nmPerUnit), std::llround(y * nmPerUnit));
  std::vector<long long> heights;
  for (const auto& p : points) heights.push_back(p.second);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  std::vector<Box> boxes;
  for (size_t h = 0; h + 1 < heights.size(); ++h) {
    std::vector<long long> crossings;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      const auto& [xa, ya] = points[k];
      const auto& [xb, yb] = points[k + 1];
      if (xa == xb && std::min(ya, yb) <= heights[h] && std::max(ya, yb) >= heights[h + 1]) crossings.push_back(xa);
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      if (crossings[k] < crossings[k + 1]) boxes.push_back({crossings[k], heights[h], crossings[k + 1], heights[h + 1]});
    }
  }
  return boxes;
}

long long squaredDistance(const Box& a, const Box& b) {
  const long long dx = std::max({0LL, b.x1 - a.x2, a.x1 - b.x2});
  const long long dy = std::max({0LL, b.y1 - a.y2, a.y1 - b.y2});
  return dx * dx + dy * dy;
}

bool overlap(const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

// A side of positive length in common: the boxes touch along a segment, not at a corner.
bool shareSide(const Box& a, const Box& b) {
  const long long alongX = std::min(a.x2, b.x2) - std::max(a.x1, b.x1);
  const long long alongY = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
  return (alongX > 0 && alongY == 0) || (alongY > 0 && alongX == 0);
}

struct Shape {
  std::vector<Box> boxes;
  int mask;
  int wire;  // the input wire it lies in
};

long long squaredDistance(const Shape& a, const Shape& b) {
  long long best = -1;
  for (const Box& p : a.boxes) {
    for (const Box& q : b.boxes) {
      const long long d = squaredDistance(p, q);
      if (best < 0 || d < best) best = d;
    }
  }
  return best;
}

bool shareSide(const Box& cut, const Shape& shape) {
  return std::any_of(shape.boxes.begin(), shape.boxes.end(), [&](const Box& b) { return shareSide(cut, b); });
}

bool overlapsAny(const Box& box, const std::vector<Shape>& shapes) {
  for (const Shape& shape : shapes) {
    for (const Box& b : shape.boxes) {
      if (overlap(box, b)) return true;
    }
  }
  return false;
}

// Room for an end-cut of the pair's own: two facing sides kNarrowestCut .. kWidestCut apart over
// a common span of as much, the space between them free of every shape.
bool roomForOwnCut(const Shape& a, const Shape& b, const std::vector<Shape>& shapes) {
  auto fits = [](long long length) { return length >= kNarrowestCut && length <= kWidestCut; };
  for (const Box& p : a.boxes) {
    for (const Box& q : b.boxes) {
      const long long spanX = std::min(p.x2, q.x2) - std::max(p.x1, q.x1);
      const long long spanY = std::min(p.y2, q.y2) - std::max(p.y1, q.y1);
      Box gap{};
      if (fits(spanX) && fits(-spanY)) {
        gap = {std::max(p.x1, q.x1), std::min(p.y2, q.y2), std::min(p.x2, q.x2), std::max(p.y1, q.y1)};
      } else if (fits(spanY) && fits(-spanX)) {
        gap = {std::min(p.x2, q.x2), std::max(p.y1, q.y1), std::max(p.x1, q.x1), std::min(p.y2, q.y2)};
      } else {
        continue;
      }
      if (!overlapsAny(gap, shapes)) return true;
    }
  }
  return false;
}

// The input wire whose rectangles hold the centre of the shape's first rectangle.
int wireOf(const std::vector<Box>& boxes, const std::vector<std::vector<Box>>& wires) {
  const Box& b = boxes.front();
  const long long x2 = b.x1 + b.x2, y2 = b.y1 + b.y2;  // the centre, doubled
  for (size_t w = 0; w < wires.size(); ++w) {
    for (const Box& r : wires[w]) {
      if (2 * r.x1 <= x2 && x2 <= 2 * r.x2 && 2 * r.y1 <= y2 && y2 <= 2 * r.y2) return (int)w;
    }
  }
  return -1;
}

std::vector<Box> cutsOf(const LayoutFile& layout) {
  std::vector<Box> cuts;
  for (const Element& e : layout.elements) {
    if (e.layer != kCutLayer) continue;
    for (const Box& b : boxesOf(e, layout.nmPerUnit)) cuts.push_back(b);
  }
  return cuts;
}

struct CompletedLayer {
  std::vector<Shape> shapes;
  std::vector<Box> cuts;
};

CompletedLayer readCompletedLayer(const LayoutFile& input, const LayoutFile& output) {
  std::vector<std::vector<Box>> wires;
  for (const Element& e : input.elements) {
    if (e.layer == kLayer) wires.push_back(boxesOf(e, input.nmPerUnit));
  }
  CompletedLayer layer;
  for (const Element& e : output.elements) {
    if (e.layer != kLayer) continue;
    std::vector<Box> boxes = boxesOf(e, output.nmPerUnit);
    const int wire = wireOf(boxes, wires);
    layer.shapes.push_back({std::move(boxes), e.datatype, wire});
  }
  layer.cuts = cutsOf(output);
  return layer;
}

int countConflicts(const CompletedLayer& layer) {
  const std::vector<Shape>& shapes = layer.shapes;
  const int n = (int)shapes.size();
  std::vector<std::vector<bool>> close(n, std::vector<bool>(n, false)), joined = close;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      const bool conflict = shapes[a].mask == shapes[b].mask && shapes[a].wire != shapes[b].wire &&
                            squaredDistance(shapes[a], shapes[b]) < kSpacing * kSpacing;
      close[a][b] = close[b][a] = conflict;
    }
  }
  for (const Box& cut : layer.cuts) {
    std::vector<int> sides;
    for (int s = 0; s < n; ++s) {
      if (shareSide(cut, shapes[s])) sides.push_back(s);
    }
    for (int a : sides) {
      for (int b : sides) joined[a][b] = joined[a][b] || a != b;
    }
  }
  int conflicts = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      if (!close[a][b] || joined[a][b]) continue;
      bool cycle = false;
      for (int k = 0; k < n && !cycle; ++k) cycle = close[a][k] && close[b][k] && joined[a][k] && joined[b][k];
      if (cycle && !roomForOwnCut(shapes[a], shapes[b], shapes)) continue;
      ++conflicts;
    }
  }
  return conflicts;
}

int reportedConflicts(const std::string& output) {
  const std::string line = "STAT | # of conflicts = ";
  const size_t at = output.find(line);
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + line.size()));
}

struct Fixture {
  const char* name;
  const char* path;  // from the source tree's root
};

void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.path; }

class CompletedLayerCheck : public ::testing::TestWithParam<Fixture> {};

TEST_P(CompletedLayerCheck, HasTheReportedConflictsAndEveryWireOnAMask) {
  const std::string input = std::string(KERFEL_SOURCE_DIR) + "/" + GetParam().path;
  TempDir dir;
  const RunResult completed = runKerfel({"-inlib", input, "-solver", "fast", "-complete", "1", "-outlib", "completed.ascii",
                                         "-report", "report.json"},
                                        dir.path());
  ASSERT_EQ(completed.status, 0) << completed.output;
  const RunResult plain =
      runKerfel({"-inlib", input, "-solver", "fast", "-outlib", "plain.ascii", "-report", "plain.json"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.output;
  const LayoutFile output = resultfiles::parseLayout(dir.file("completed.ascii"));
  const CompletedLayer layer = readCompletedLayer(resultfiles::parseLayout(input), output);

  for (const Shape& shape : layer.shapes) {
    EXPECT_TRUE(shape.mask == 0 || shape.mask == 1) << "a wire on datatype " << shape.mask;
    EXPECT_GE(shape.wire, 0) << "a shape outside every input wire";
  }
  for (const Box& cut : layer.cuts) {
    EXPECT_FALSE(overlapsAny(cut, layer.shapes)) << "an end-cut cuts into a wire at " << cut.x1 << ", " << cut.y1;
  }
  // The completion's end-cuts are those the run without it does not place.
  const std::vector<Box> solved = cutsOf(resultfiles::parseLayout(dir.file("plain.ascii")));
  const std::multiset<Box> solvedSet(solved.begin(), solved.end());
  int completionCuts = 0;
  for (size_t k = 0; k < layer.cuts.size(); ++k) {
    if (solvedSet.count(layer.cuts[k])) continue;
    ++completionCuts;
    for (size_t other = 0; other < layer.cuts.size(); ++other) {
      EXPECT_TRUE(other == k || !overlap(layer.cuts[k], layer.cuts[other]))
          << "a completion end-cut overlaps an end-cut at " << layer.cuts[k].x1 << ", " << layer.cuts[k].y1;
    }
  }
  EXPECT_GT(completionCuts, 0);
  EXPECT_EQ(countConflicts(layer), reportedConflicts(completed.output)) << completed.output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompletedLayerCheck,
                         ::testing::Values(Fixture{"Sample", "data/sample.ascii"},
                                           Fixture{"Generated1k", "tests/data/gen_w1k.ascii"},
                                           Fixture{"SyntheticPart", "tests/data/synth_neg_scale10_part.ascii"}),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

}  // namespace
