// Runs the layout generator and checks the structure of what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ordered by x, then y, so that std::set<Point> in expectCleanPolygon can count distinct vertices.
struct Point {
  long long x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct Element {
  std::string keyword;  // BOUNDARY or BOX
  int layer = -1;
  std::vector<Point> xy;  // as written, closing point included
};

struct GeneratorRun {
  int status = -1;
  std::string output;
};

// Runs KERFEL_GEN_BINARY through the shell, discarding its error stream and collecting standard
// output. status stays -1 if popen fails; otherwise it is pclose's raw wait status, which is 0
// only for an exit code of 0.
GeneratorRun runGenerator(const std::string& args) {
  GeneratorRun run;
  const std::string command = std::string(KERFEL_GEN_BINARY) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  run.status = pclose(pipe);
  return run;
}

std::vector<Point> parseXY(const std::string& line) {
  std::vector<Point> points;
  // Drops "XY:" and turns colons and commas into spaces, so "XY: 0: 0, 10: 0" reads as (0, 0) and
  // (10, 0).
  std::string body = line.substr(3);
  std::replace(body.begin(), body.end(), ':', ' ');
  std::replace(body.begin(), body.end(), ',', ' ');
  std::istringstream in(body);
  Point p;
  while (in >> p.x >> p.y) points.push_back(p);
  return points;
}

// Parses the fixed record layout the generator writes; any other line is a failure.
std::vector<Element> parseLayout(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  const std::vector<std::string> header = {"HEADER 5", "BGNLIB", "LIBNAME kerfelgen", "UNITS: 0.001, 1e-09",
                                           "BGNSTR", "STRNAME top"};
  std::vector<Element> elements;
  // Six header lines plus at least ENDSTR and ENDLIB; on a mismatch no elements are returned.
  if (lines.size() < header.size() + 2 || !std::equal(header.begin(), header.end(), lines.begin())) {
    ADD_FAILURE() << "unexpected header";
    return elements;
  }
  size_t i = header.size();
  // Each element is exactly five lines: keyword, LAYER, type, XY, ENDEL. The loop ends at the
  // first line that starts none, or when fewer than five lines remain.
  while (i + 5 <= lines.size() && (lines[i] == "BOUNDARY" || lines[i] == "BOX")) {
    Element e;
    e.keyword = lines[i];
    const std::string typeLine = e.keyword == "BOX" ? "BOXTYPE: 0" : "DATATYPE: 0";
    if (lines[i + 1].rfind("LAYER: ", 0) != 0 || lines[i + 2] != typeLine || lines[i + 3].rfind("XY: ", 0) != 0 ||
        lines[i + 4] != "ENDEL") {
      ADD_FAILURE() << "malformed element at line " << i + 1;
      return elements;
    }
    e.layer = std::stoi(lines[i + 1].substr(7));
    e.xy = parseXY(lines[i + 3]);
    elements.push_back(e);
    i += 5;
  }
  // Only ENDSTR and ENDLIB may follow the last element; otherwise the message names the first
  // unread line, counting from 1.
  EXPECT_EQ(lines.size(), i + 2) << "unexpected line " << i + 1;
  if (lines.size() == i + 2) {
    EXPECT_EQ(lines[i], "ENDSTR");
    EXPECT_EQ(lines[i + 1], "ENDLIB");
  }
  return elements;
}

// Closed, simple rectilinear outline: closing point repeated, every edge axis-parallel and
// non-empty, no vertex twice, no three consecutive vertices on one line (around the end too).
void expectCleanPolygon(const Element& e, size_t index) {
  SCOPED_TRACE("element " + std::to_string(index));
  ASSERT_GE(e.xy.size(), 5u);
  EXPECT_EQ(e.xy.front(), e.xy.back());
  // The closing point is dropped so that the edge and triple checks can wrap with modulo n.
  const std::vector<Point> v(e.xy.begin(), e.xy.end() - 1);
  const size_t n = v.size();
  EXPECT_EQ(std::set<Point>(v.begin(), v.end()).size(), n) << "repeated vertex";
  for (size_t k = 0; k < n; ++k) {
    const Point& a = v[k];
    const Point& b = v[(k + 1) % n];
    const Point& c = v[(k + 2) % n];
    // Exactly one shared coordinate means the edge runs along an axis and has nonzero length; a
    // repeated point shares both coordinates and a diagonal edge neither.
    EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << "edge " << k << " is not axis-parallel and non-empty";
    // Since b and c wrap, the last two triples reach the first vertices, so the corners at the
    // ends of the list are checked too.
    EXPECT_FALSE((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) << "collinear at vertex " << k;
  }
}

// Even-odd ray cast to the right over vertical edges only, which is enough for rectilinear
// outlines. The half-open y test counts an edge ending on the ray once; callers pass cell centres,
// which lie strictly between grid lines and so never on an edge.
bool inside(const std::vector<Point>& closed, double x, double y) {
  bool in = false;
  for (size_t k = 0; k + 1 < closed.size(); ++k) {
    const Point& a = closed[k];
    const Point& b = closed[k + 1];
    if (a.x == b.x && (a.y > y) != (b.y > y) && a.x > x) in = !in;
  }
  return in;
}

// Layer-1 shapes rasterised on the grid of their own vertex coordinates: cell owners reveal
// overlaps, touching (neighbouring cells of different shapes) and the gaps along each row.
class Raster {
 public:
  // After sorting and deduplicating, cell (i, j) spans m_xs[i]..m_xs[i + 1] by m_ys[j]..m_ys[j +
  // 1], and every vertex coordinate is a grid line; owner -1 means no shape covers the cell.
  explicit Raster(const std::vector<const Element*>& shapes) : m_shapes(shapes) {
    for (const Element* e : shapes) {
      for (const Point& p : e->xy) {
        m_xs.push_back(p.x);
        m_ys.push_back(p.y);
      }
    }
    unique(m_xs);
    unique(m_ys);
    m_owner.assign((m_xs.size() - 1) * (m_ys.size() - 1), -1);
  }

  // Marks every shape's cells; returns the number of cells claimed twice.
  int paint() {
    int overlaps = 0;
    // Only cells inside each shape's bounding box are tested, by their centre. A later shape
    // overwrites the owner, so a cell claimed by three shapes counts two overlaps.
    for (size_t s = 0; s < m_shapes.size(); ++s) {
      const std::vector<Point>& xy = m_shapes[s]->xy;
      const auto [xlo, xhi] = std::minmax_element(xy.begin(), xy.end(), [](auto& a, auto& b) { return a.x < b.x; });
      const auto [ylo, yhi] = std::minmax_element(xy.begin(), xy.end(), [](auto& a, auto& b) { return a.y < b.y; });
      for (size_t i = index(m_xs, xlo->x); i < index(m_xs, xhi->x); ++i) {
        for (size_t j = index(m_ys, ylo->y); j < index(m_ys, yhi->y); ++j) {
          if (!inside(xy, (m_xs[i] + m_xs[i + 1]) / 2.0, (m_ys[j] + m_ys[j + 1]) / 2.0)) continue;
          int& cell = owner(i, j);
          if (cell != -1) ++overlaps;
          cell = static_cast<int>(s);
        }
      }
    }
    return overlaps;
  }

  // Pairs of edge- or corner-neighbouring cells that belong to different shapes.
  int touchingCells() {
    int touching = 0;
    // For each owned cell this looks at the three cells of the next column (below-right, right,
    // above-right) and at the cell above, counting those owned by another shape, so corner contact
    // counts as touching.
    for (size_t i = 0; i + 1 < columns(); ++i) {
      for (size_t j = 0; j < rows(); ++j) {
        const int a = owner(i, j);
        if (a == -1) continue;
        for (int dj = -1; dj <= 1; ++dj) {
          if ((dj < 0 && j == 0) || j + dj >= rows()) continue;
          const int b = owner(i + 1, j + dj);
          if (b != -1 && b != a) ++touching;
        }
        if (j + 1 < rows() && owner(i, j + 1) != -1 && owner(i, j + 1) != a) ++touching;
      }
    }
    return touching;
  }

  // Horizontal free gaps between two different shapes along each cell row.
  std::vector<long long> rowGaps() {
    std::vector<long long> gaps;
    // Walks each row left to right, keeping the last owner and where its cell ends. A cell of
    // another shape starting further right records the distance: shape 0 ending at x = 100 and
    // shape 1 starting at 160 gives 60. Same-shape cells and directly adjacent cells add nothing.
    for (size_t j = 0; j < rows(); ++j) {
      int last = -1;
      long long lastEnd = 0;
      for (size_t i = 0; i < columns(); ++i) {
        const int o = owner(i, j);
        if (o == -1) continue;
        if (last != -1 && o != last && m_xs[i] > lastEnd) gaps.push_back(m_xs[i] - lastEnd);
        last = o;
        lastEnd = m_xs[i + 1];
      }
    }
    return gaps;
  }

 private:
  static void unique(std::vector<long long>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
  // Every coordinate looked up is a vertex coordinate present in v, so lower_bound returns its
  // exact position.
  static size_t index(const std::vector<long long>& v, long long c) {
    return std::lower_bound(v.begin(), v.end(), c) - v.begin();
  }
  size_t columns() const { return m_xs.size() - 1; }
  size_t rows() const { return m_ys.size() - 1; }
  int& owner(size_t i, size_t j) { return m_owner[j * columns() + i]; }

  std::vector<const Element*> m_shapes;
  std::vector<long long> m_xs, m_ys;
  std::vector<int> m_owner;
};

const char* const kSmallLayout = "--wires 300 --width 4000 --seed 5";

class KerfelGen : public testing::Test {
 protected:
  // The generator runs once for the whole suite; the tests only read s_run and s_elements.
  static void SetUpTestSuite() {
    s_run = runGenerator(kSmallLayout);
    s_elements = parseLayout(s_run.output);
  }
  static std::vector<const Element*> layer1() {
    std::vector<const Element*> shapes;
    for (const Element& e : s_elements)
      if (e.layer == 1) shapes.push_back(&e);
    return shapes;
  }
  static GeneratorRun s_run;
  static std::vector<Element> s_elements;
};
GeneratorRun KerfelGen::s_run;
std::vector<Element> KerfelGen::s_elements;

TEST_F(KerfelGen, WritesCleanRectilinearPolygons) {
  ASSERT_EQ(s_run.status, 0);
  ASSERT_FALSE(s_elements.empty());
  for (size_t k = 0; k < s_elements.size(); ++k) expectCleanPolygon(s_elements[k], k);
}

TEST_F(KerfelGen, HasTheRequestedMixOfShapes) {
  // Layer-1 elements keyed by vertex count without the closing point: 6 for an L-shaped outline, 8
  // for a T-shaped one.
  std::multiset<size_t> layer1Vertices;
  int layer2 = 0, boxes = 0;
  for (const Element& e : s_elements) {
    if (e.keyword == "BOX") {
      ++boxes;
      EXPECT_EQ(e.layer, 2) << "a BOX on the layer kerfel reads";
      EXPECT_EQ(e.xy.size(), 5u);
    }
    if (e.layer == 1) layer1Vertices.insert(e.xy.size() - 1);
    if (e.layer == 2) ++layer2;
  }
  EXPECT_GE(layer1Vertices.size(), 300u);
  EXPECT_LE(layer1Vertices.size(), 302u);
  EXPECT_GT(layer1Vertices.count(6), 0u) << "no L-shaped wire";
  EXPECT_GT(layer1Vertices.count(8), 0u) << "no T-shaped wire";
  EXPECT_GT(layer2, 0);
  EXPECT_GT(boxes, 0);
}

TEST_F(KerfelGen, Layer1ShapesKeepApartAndSomeEndsFaceBelowSpacing) {
  Raster raster(layer1());
  EXPECT_EQ(raster.paint(), 0) << "overlapping shapes";
  EXPECT_EQ(raster.touchingCells(), 0) << "touching shapes";
  const std::vector<long long> gaps = raster.rowGaps();
  ASSERT_FALSE(gaps.empty());
  EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 40);
  EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [](long long g) { return g < 120; }));
}

TEST_F(KerfelGen, SameSeedSameLayoutOtherSeedOtherLayout) {
  EXPECT_EQ(runGenerator(kSmallLayout).output, s_run.output);
  EXPECT_NE(runGenerator("--wires 300 --width 4000 --seed 6").output, s_run.output);
}

TEST_F(KerfelGen, ScaleMultipliesEveryCoordinate) {
  // Elements are compared by position, so the scaled run must write them in the same order; a
  // vertex (10, 20) must become (30, 60).
  const std::vector<Element> scaled = parseLayout(runGenerator(std::string(kSmallLayout) + " --scale 3").output);
  ASSERT_EQ(scaled.size(), s_elements.size());
  for (size_t k = 0; k < scaled.size(); ++k) {
    ASSERT_EQ(scaled[k].xy.size(), s_elements[k].xy.size());
    for (size_t v = 0; v < scaled[k].xy.size(); ++v) {
      EXPECT_EQ(scaled[k].xy[v].x, 3 * s_elements[k].xy[v].x);
      EXPECT_EQ(scaled[k].xy[v].y, 3 * s_elements[k].xy[v].y);
    }
  }
}

TEST(KerfelGenOptions, RowsGiveFullRowsBetweenRails) {
  const std::vector<Element> elements = parseLayout(runGenerator("--rows 2 --width 2000 --seed 3").output);
  std::vector<long long> railYs;
  for (const Element& e : elements) {
    // A rail is taken as a five-point layer-1 outline whose first two vertices lie at x = 0 and x
    // = 2000, the full width, and is keyed by its first vertex's y; two rows give three rails, 800
    // apart.
    if (e.layer == 1 && e.xy[0].x == 0 && e.xy[1].x == 2000 && e.xy.size() == 5) railYs.push_back(e.xy[0].y);
  }
  EXPECT_EQ(railYs, (std::vector<long long>{0, 800, 1600}));
}

TEST(KerfelGenOptions, RejectsBadOptions) {
  // Each option set must end with a nonzero status and nothing on standard output; the error
  // stream is discarded by runGenerator.
  for (const char* args : {"--wires 0", "--rows -1", "--width 10", "--scale 0", "--seed", "--bogus 1", "--wires 5x",
                           "--wires 1000000000 --scale 1000"}) {
    const GeneratorRun run = runGenerator(args);
    EXPECT_NE(run.status, 0) << args;
    EXPECT_TRUE(run.output.empty()) << args;
  }
}

}  // namespace
