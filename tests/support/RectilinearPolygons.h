#pragma once
// Simple rectilinear polygons for the polygon-to-rectangle tests. Shapes are drawn as sets of
// unit cells (staircases, combs, notched frames, spirals, random blobs), their outline is traced
// and the grid lines are then moved to chosen coordinates. Every polygon is given by its
// vertices in boundary order, without a closing repeat and without three consecutive collinear
// vertices. Random shapes come from std::mt19937 with plain modulo arithmetic, so one seed
// gives the same polygons with every compiler and library.
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/vLibShape.h"

namespace polygons {

using Polygon = std::vector<vLib::vPoint>;

// A staircase of n steps of size s: 2n + 2 vertices, area s^2 n (n + 1) / 2.
inline Polygon staircase(int n, int s) {
  Polygon points{{0, 0}};
  for (int i = n; i >= 1; --i) {
    points.emplace_back(i * s, (n - i) * s);
    points.emplace_back(i * s, (n - i + 1) * s);
  }
  points.emplace_back(0, n * s);
  return points;
}

// A value in [lo, hi].
inline int uniform(std::mt19937& random, int lo, int hi) { return lo + (int)(random() % (uint32_t)(hi - lo + 1)); }

// Unit cells of a width x height grid; cell (i, j) covers [i, i + 1] x [j, j + 1].
class Cells {
 public:
  Cells(int width, int height) : m_width(width), m_height(height), m_filled((size_t)width * height, 0) {}
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool filled(int i, int j) const {
    return i >= 0 && j >= 0 && i < m_width && j < m_height && m_filled[(size_t)j * m_width + i];
  }
  void fill(int i, int j, bool on = true) { m_filled[(size_t)j * m_width + i] = on; }
  void fillRect(int i1, int j1, int i2, int j2, bool on = true) {  // cells i1..i2-1, j1..j2-1
    for (int j = j1; j < j2; ++j)
      for (int i = i1; i < i2; ++i) fill(i, j, on);
  }

 private:
  int m_width, m_height;
  std::vector<char> m_filled;
};

// Fills every empty cell that the outside cannot reach; returns whether it filled one.
inline bool fillHoles(Cells& cells) {
  const int w = cells.width() + 2, h = cells.height() + 2;  // a free border around the grid
  std::vector<char> outside((size_t)w * h, 0);
  std::vector<std::pair<int, int>> stack{{0, 0}};
  outside[0] = 1;
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
      const int a = i + s[0], b = j + s[1];
      if (a < 0 || b < 0 || a >= w || b >= h || outside[(size_t)b * w + a] || cells.filled(a - 1, b - 1)) continue;
      outside[(size_t)b * w + a] = 1;
      stack.emplace_back(a, b);
    }
  }
  bool changed = false;
  for (int j = 0; j < cells.height(); ++j)
    for (int i = 0; i < cells.width(); ++i)
      if (!cells.filled(i, j) && !outside[(size_t)(j + 1) * w + i + 1]) {
        cells.fill(i, j);
        changed = true;
      }
  return changed;
}

// Fills a cell beside every pair of cells that meet only at a corner; returns whether it did.
inline bool joinCornerContacts(Cells& cells) {
  bool changed = false;
  for (int j = 0; j + 1 < cells.height(); ++j)
    for (int i = 0; i + 1 < cells.width(); ++i) {
      const bool a = cells.filled(i, j), b = cells.filled(i + 1, j);
      const bool c = cells.filled(i, j + 1), d = cells.filled(i + 1, j + 1);
      if (a && d && !b && !c) {
        cells.fill(i + 1, j);
        changed = true;
      } else if (b && c && !a && !d) {
        cells.fill(i, j);
        changed = true;
      }
    }
  return changed;
}

// The outline of connected cells without holes or corner contacts, counter-clockwise from its
// lowest-leftmost corner, corners only, in grid coordinates.
inline Polygon outline(const Cells& cells) {
  std::map<std::pair<int, int>, std::pair<int, int>> next;  // unit boundary edges, inside on the left
  for (int j = 0; j < cells.height(); ++j)
    for (int i = 0; i < cells.width(); ++i) {
      if (!cells.filled(i, j)) continue;
      if (!cells.filled(i, j - 1)) next[{i, j}] = {i + 1, j};
      if (!cells.filled(i + 1, j)) next[{i + 1, j}] = {i + 1, j + 1};
      if (!cells.filled(i, j + 1)) next[{i + 1, j + 1}] = {i, j + 1};
      if (!cells.filled(i - 1, j)) next[{i, j + 1}] = {i, j};
    }
  if (next.empty()) throw std::logic_error("outline of no cells");
  std::vector<std::pair<int, int>> walk{next.begin()->first};
  while (walk.size() <= next.size()) {
    walk.push_back(next.at(walk.back()));
    if (walk.back() == walk.front()) break;
  }
  if (walk.size() != next.size() + 1 || walk.back() != walk.front()) throw std::logic_error("cells without a single simple outline");
  Polygon corners;
  const size_t n = next.size();
  for (size_t k = 0; k < n; ++k) {
    const auto& before = walk[(k + n - 1) % n];
    const auto& at = walk[k];
    const auto& after = walk[k + 1];
    const bool straight = (before.first == at.first && at.first == after.first) ||
                          (before.second == at.second && at.second == after.second);
    if (!straight) corners.emplace_back(at.first, at.second);
  }
  return corners;
}

// Cells (i, j) with i + j < n: the staircase of n unit steps.
inline Cells staircaseCells(int n) {
  Cells cells(n, n);
  for (int j = 0; j < n; ++j) cells.fillRect(0, j, n - j, j + 1);
  return cells;
}

// A bar with teeth standing on it; widths, gaps and heights from 1 to 3 cells.
inline Cells combCells(std::mt19937& random, int teeth) {
  std::vector<int> starts, widths, heights;
  int x = uniform(random, 0, 2);
  for (int t = 0; t < teeth; ++t) {
    starts.push_back(x);
    widths.push_back(uniform(random, 1, 3));
    heights.push_back(uniform(random, 1, 3));
    x += widths.back() + uniform(random, 1, 3);
  }
  const int bar = uniform(random, 1, 3);
  Cells cells(x, bar + 3);
  cells.fillRect(0, 0, x, bar);
  for (int t = 0; t < teeth; ++t) cells.fillRect(starts[t], bar, starts[t] + widths[t], bar + heights[t]);
  return cells;
}

// Nested square bands of width 1, filled and empty in turn from the outside: every empty band
// is a room opened to the outside by one corridor down the same column, every filled band but
// the outermost hangs from the one around it by a bridge at the top. Holes cut open, as merged
// layouts hold them.
inline Cells notchedFrameCells(std::mt19937& random, int rooms) {
  const int size = 4 * rooms + 1 + uniform(random, 0, 2);
  Cells cells(size, size);
  for (int r = 0; 2 * r < size; ++r) cells.fillRect(r, r, size - r, size - r, r % 2 == 0);
  const int innermost = (size - 1) / 2;
  const int corridor = uniform(random, innermost - 1 < 1 ? 1 : innermost - 1, size - 1 - innermost);
  const int bridge = size / 2;
  for (int r = 1; 2 * r < size; r += 2) {
    cells.fillRect(corridor, 0, corridor + 1, r, false);
    if (2 * (r + 1) < size) cells.fill(bridge, size - r - 1);
  }
  // Near the centre the corridor and the bridges can leave cells meeting only at a corner.
  while (joinCornerContacts(cells) || fillHoles(cells)) {
  }
  return cells;
}

// A band of width 1 winding inwards clockwise with a gap of 1 between its turns.
inline Cells spiralCells(int turns) {
  const int size = 4 * turns + 1;
  Cells cells(size, size);
  int lo = 0, hi = size - 1;
  cells.fillRect(lo, lo, hi + 1, lo + 1);
  for (int t = 0; t < turns && hi - lo >= 4; ++t) {
    cells.fillRect(hi, lo, hi + 1, hi + 1);           // right side up
    cells.fillRect(lo, hi, hi + 1, hi + 1);           // top side left
    cells.fillRect(lo, lo + 2, lo + 1, hi + 1);       // left side down to above the next turn
    cells.fillRect(lo, lo + 2, hi - 1, lo + 3);       // bottom of the next turn, right
    lo += 2;
    hi -= 2;
  }
  return cells;
}

// About `size` cells grown from one at random, then made into one simple outline.
inline Cells blobCells(std::mt19937& random, int width, int height, int size) {
  Cells cells(width, height);
  std::vector<std::pair<int, int>> frontier{{uniform(random, 0, width - 1), uniform(random, 0, height - 1)}};
  for (int added = 0; added < size && !frontier.empty();) {
    const size_t k = random() % frontier.size();
    const auto [i, j] = frontier[k];
    frontier[k] = frontier.back();
    frontier.pop_back();
    if (cells.filled(i, j)) continue;
    cells.fill(i, j);
    ++added;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
      const int a = i + s[0], b = j + s[1];
      if (a >= 0 && b >= 0 && a < width && b < height && !cells.filled(a, b)) frontier.emplace_back(a, b);
    }
  }
  while (fillHoles(cells) || joinCornerContacts(cells)) {
  }
  return cells;
}

// Grid line k moved to lines[k]: spacings all equal (many ties between the cut directions) or
// drawn at random, from an offset that may be negative.
inline std::vector<int> gridLines(std::mt19937& random, int count, bool equal) {
  std::vector<int> lines{uniform(random, -50, 50)};
  const int step = uniform(random, 1, 9);
  while ((int)lines.size() < count) lines.push_back(lines.back() + (equal ? step : uniform(random, 1, 40)));
  return lines;
}

// The polygon moved onto the given grid lines, turned by one of the 8 symmetries of the square,
// started at vertex `start` and walked in reverse when `reversed`.
inline Polygon placed(const Polygon& grid, const std::vector<int>& xs, const std::vector<int>& ys, int symmetry,
                      size_t start, bool reversed) {
  Polygon points;
  const size_t n = grid.size();
  for (size_t k = 0; k < n; ++k) {
    const vLib::vPoint& g = grid[(reversed ? start + n - k : start + k) % n];
    int x = xs[g.x()], y = ys[g.y()];
    if (symmetry & 1) x = -x;
    if (symmetry & 2) y = -y;
    if (symmetry & 4) std::swap(x, y);
    points.emplace_back(x, y);
  }
  return points;
}

}  // namespace polygons
