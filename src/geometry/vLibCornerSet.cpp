/*
 * Keeps a multiset of points with counted copies, indexed twice: rows keyed by y holding x
 * positions and columns keyed by x holding y positions, always changed together so both describe
 * the same points. Each CornerLines pairs an ordered map of (line, position) to copy count with a
 * segment tree over the fixed, sorted line values, whose nodes hold the three lowest distinct
 * positions of their range. Every add or remove edits the map first and then calls refresh, which
 * rebuilds that line's leaf and its ancestors, keeping tree and map in step. Adding on a line not
 * given at construction stops the program in refresh.
 */
#include "geometry/vLibCornerSet.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "geometry/vLibCheck.h"

namespace vLib {

namespace {
using Lowest = std::array<int, 3>;
constexpr Lowest kNoPositions{INT_MAX, INT_MAX, INT_MAX};

// The three lowest distinct values of two such triples.
Lowest merged(const Lowest& a, const Lowest& b) {
  // Example: a = {1, 3, 5}, b = {3, 4, INT_MAX} gives 1, then 3 (both advance), then 4.
  Lowest out = kNoPositions;
  size_t i = 0, j = 0;
  for (int& slot : out) {
    const int value = std::min(i < a.size() ? a[i] : INT_MAX, j < b.size() ? b[j] : INT_MAX);
    // Both inputs are used up, so the remaining slots keep INT_MAX.
    if (value == INT_MAX) break;
    slot = value;
    if (i < a.size() && a[i] == value) ++i;
    if (j < b.size() && b[j] == value) ++j;
  }
  return out;
}
}  // namespace

CornerLines::CornerLines(std::vector<int> lines) : m_lines(std::move(lines)) {
  std::sort(m_lines.begin(), m_lines.end());
  m_lines.erase(std::unique(m_lines.begin(), m_lines.end()), m_lines.end());
  while (m_leaves < m_lines.size()) m_leaves *= 2;
  m_tree.assign(2 * m_leaves, kNoPositions);
}

int CornerLines::copies(int line, int pos) const {
  const auto it = m_copies.find({line, pos});
  return it == m_copies.end() ? 0 : it->second;
}

void CornerLines::add(int line, int pos, int copies) {
  m_copies[{line, pos}] += copies;
  refresh(line);
}

void CornerLines::remove(int line, int pos) {
  // Drops every copy of the point at once, not one.
  m_copies.erase({line, pos});
  refresh(line);
}

void CornerLines::lowestLine(int& line, int& first, int& second) const {
  // The map orders by line, then position, so its first key is the lowest line's lowest position.
  const auto lowest = m_copies.begin();
  line = lowest->first.first;
  first = lowest->first.second;
  const auto next = std::next(lowest);
  second = next != m_copies.end() && next->first.first == line ? next->first.second : INT_MAX;
}

int CornerLines::firstOn(int line) const {
  const auto it = m_copies.lower_bound({line, INT_MIN});
  return it != m_copies.end() && it->first.first == line ? it->first.second : INT_MAX;
}

CornerLines::Lowest CornerLines::lowestAcross(int lo, int hi) const {
  // The inclusive line range lo..hi becomes the half-open leaf range [a, b).
  size_t a = std::lower_bound(m_lines.begin(), m_lines.end(), lo) - m_lines.begin() + m_leaves;
  size_t b = std::upper_bound(m_lines.begin(), m_lines.end(), hi) - m_lines.begin() + m_leaves;
  Lowest out = kNoPositions;
  for (; a < b; a /= 2, b /= 2) {
    // An odd a is a right child whose parent also covers lines left of the range, so it is taken
    // alone.
    if (a % 2 == 1) out = merged(out, m_tree[a++]);
    if (b % 2 == 1) out = merged(out, m_tree[--b]);
  }
  return out;
}

int CornerLines::nextAbove(int lo, int hi, int pos0) const {
  const Lowest lowest = lowestAcross(lo, hi);
  // The triple is ascending, so its first entry above pos0 is the answer; when all three are at or
  // below pos0, higher positions are not in the triple.
  for (const int pos : lowest)
    if (pos > pos0) return pos;
  return scanAbove(lo, hi, pos0);
}

int CornerLines::scanAbove(int lo, int hi, int pos0) const {
  int best = INT_MAX;
  for (auto line = m_copies.lower_bound({lo, INT_MIN}); line != m_copies.end() && line->first.first <= hi;) {
    // The first position above pos0 on this line; the next step jumps past every remaining
    // position of the line.
    const auto above = m_copies.upper_bound({line->first.first, pos0});
    if (above != m_copies.end() && above->first.first == line->first.first) best = std::min(best, above->first.second);
    line = m_copies.upper_bound({line->first.first, INT_MAX});
  }
  return best;
}

void CornerLines::refresh(int line) {
  const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
  vCheck(at != m_lines.end() && *at == line, "vLib/vLibPtr");
  size_t node = (at - m_lines.begin()) + m_leaves;
  Lowest& leaf = m_tree[node];
  leaf = kNoPositions;
  auto it = m_copies.lower_bound({line, INT_MIN});
  // Map keys are unique, so the leaf gets distinct positions in ascending order.
  for (int& slot : leaf) {
    if (it == m_copies.end() || it->first.first != line) break;
    slot = (it++)->first.second;
  }
  for (node /= 2; node > 0; node /= 2) m_tree[node] = merged(m_tree[2 * node], m_tree[2 * node + 1]);
}

namespace {
// The values of one coordinate of the points, and INT_MAX.
template <class Coordinate>
std::vector<int> linesOf(const std::vector<vPoint>& points, Coordinate coordinate) {
  std::vector<int> lines;
  lines.reserve(points.size() + 1);
  lines.push_back(INT_MAX);
  for (const vPoint& p : points) lines.push_back(coordinate(p));
  return lines;
}
}  // namespace

CornerSet::CornerSet(const std::vector<vPoint>& points)
    : m_rows(linesOf(points, [](const vPoint& p) { return p.y(); })),
      m_columns(linesOf(points, [](const vPoint& p) { return p.x(); })),
      m_size(points.size()) {
  for (const vPoint& p : points) {
    m_rows.add(p.y(), p.x(), 1);
    m_columns.add(p.x(), p.y(), 1);
  }
}

std::vector<vPoint> CornerSet::points() const {
  std::vector<vPoint> points;
  points.reserve(m_size);
  // The column map yields points ordered by x, then y, one per copy.
  m_columns.forEach([&points](int x, int y) { points.emplace_back(x, y); });
  return points;
}

void CornerSet::toggle(int x, int y) {
  // Both indexes hold the same counts, so the count read from rows also applies to columns.
  const int copies = m_rows.copies(y, x);
  if (copies > 0) {
    m_rows.remove(y, x);
    m_columns.remove(x, y);
    m_size -= copies;
  } else {
    m_rows.add(y, x, 1);
    m_columns.add(x, y, 1);
    ++m_size;
  }
}

}  // namespace vLib
