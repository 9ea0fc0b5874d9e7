#pragma once
// The corners of a polygon while it is being cut into slabs: a multiset of points with the
// searches of the cut, each in O(log n). Corners may only be added on the rows and columns of
// the points the set was made from (and at INT_MAX, the cut's "no second corner"), which is
// where slab corners lie.
#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "geometry/vLibShape.h"

namespace vLib {

// The corners seen along one axis: on each line (a row or a column) the positions of its
// corners, and a segment tree over the lines holding each range's three lowest positions.
class CornerLines {
 public:
  explicit CornerLines(std::vector<int> lines);

  int copies(int line, int pos) const;
  void add(int line, int pos, int copies);
  void remove(int line, int pos);
  // The lowest line holding corners and its two lowest positions (the second INT_MAX if the
  // line holds one). The set must not be empty.
  void lowestLine(int& line, int& first, int& second) const;
  // The lowest position on the line, INT_MAX if it holds none.
  int firstOn(int line) const;
  // The lowest position above pos0 over the lines from lo to hi, INT_MAX if there is none.
  // O(log n) when pos0 lies below the third-lowest position of those lines, as it does for
  // the lowest and the second-lowest; otherwise the lines are scanned.
  int nextAbove(int lo, int hi, int pos0) const;
  // Calls visit(line, position) for every corner, each copy, in order.
  template <class Visit>
  void forEach(Visit visit) const {
    for (const auto& [corner, copies] : m_copies)
      for (int k = 0; k < copies; ++k) visit(corner.first, corner.second);
  }

 private:
  using Lowest = std::array<int, 3>;  // distinct positions, ascending, INT_MAX where there are fewer

  Lowest lowestAcross(int lo, int hi) const;
  int scanAbove(int lo, int hi, int pos0) const;
  void refresh(int line);

  std::vector<int> m_lines;                     // the line values, ascending
  std::map<std::pair<int, int>, int> m_copies;  // (line, position) -> copies, never 0
  size_t m_leaves = 1;                          // a power of two >= the number of lines
  std::vector<Lowest> m_tree;                   // node k has children 2k and 2k + 1
};

class CornerSet {
 public:
  explicit CornerSet(const std::vector<vPoint>& points);

  size_t size() const { return m_size; }  // copies counted
  bool empty() const { return m_size == 0; }
  // Every corner, each copy, ordered by x, then y.
  std::vector<vPoint> points() const;
  // Removes every copy of (x, y), or adds it once if there is none.
  void toggle(int x, int y);

  // The lowest row and its two leftmost corners' x (the second INT_MAX if there is one).
  void lowestRow(int& y, int& xFirst, int& xSecond) const { m_rows.lowestLine(y, xFirst, xSecond); }
  // The leftmost column and its two lowest corners' y (the second INT_MAX if there is one).
  void leftmostColumn(int& x, int& yFirst, int& ySecond) const { m_columns.lowestLine(x, yFirst, ySecond); }
  int leftmostInRow(int y) const { return m_rows.firstOn(y); }      // INT_MAX if none
  int lowestInColumn(int x) const { return m_columns.firstOn(x); }  // INT_MAX if none
  // The smallest y above y0 of the corners with xlo <= x <= xhi, INT_MAX if there is none.
  int nextYAbove(int xlo, int xhi, int y0) const { return m_columns.nextAbove(xlo, xhi, y0); }
  // The smallest x right of x0 of the corners with ylo <= y <= yhi, INT_MAX if there is none.
  int nextXRightOf(int ylo, int yhi, int x0) const { return m_rows.nextAbove(ylo, yhi, x0); }

 private:
  CornerLines m_rows;     // line y, position x
  CornerLines m_columns;  // line x, position y
  size_t m_size = 0;
};

}  // namespace vLib
