#pragma once
// A fixed list of rectangles on a uniform grid, for questions about the few of them near a small
// window. Each rectangle is listed in every cell it covers, so a window looks at the rectangles
// of the one to four cells it meets instead of walking a tree or the whole list. The list cannot
// change once indexed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/vLibShape.h"

namespace vLib {

class vBoxGrid {
 public:
  // Rectangle i of the grid is boxes[i].
  explicit vBoxGrid(const std::vector<vBox>& boxes);

  // True when some rectangle b has b.overlaps(window, true); degenerate ones never do.
  bool anyTouching(const vBox& window) const;

  // Calls visit(i) once for every rectangle i whose closed extent meets the closed window,
  // degenerate rectangles included, in no particular order.
  template <class Visit>
  void forEachMeeting(const vBox& window, Visit visit) const;

 private:
  struct Entry {
    vBox box;
    std::uint32_t index;
  };

  void chooseCells(const std::vector<vBox>& boxes);
  void fill(const std::vector<vBox>& boxes);
  std::size_t cellsCovered(const vBox& b) const;
  bool outside(const vBox& window) const;
  int column(int x) const;
  int row(int y) const;

  int64_t m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
  int64_t m_cellSize = 1;
  int m_columns = 0, m_rows = 0;
  std::vector<std::size_t> m_cellStart;  // entries of cell c: [m_cellStart[c], m_cellStart[c + 1])
  std::vector<Entry> m_entries;
};

template <class Visit>
void vBoxGrid::forEachMeeting(const vBox& window, Visit visit) const {
  if (outside(window)) return;
  const int firstColumn = column(window.x1()), lastColumn = column(window.x2());
  const int firstRow = row(window.y1()), lastRow = row(window.y2());
  for (int r = firstRow; r <= lastRow; ++r) {
    const int64_t rowBottom = m_minY + r * m_cellSize;
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const int64_t columnLeft = m_minX + c * m_cellSize;
      const std::size_t cell = (std::size_t)r * m_columns + c;
      for (std::size_t i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
        const vBox& b = m_entries[i].box;
        if (b.x1() > window.x2() || b.x2() < window.x1() || b.y1() > window.y2() || b.y2() < window.y1()) continue;
        // A rectangle listed in several cells is reported from the first cell both share: past
        // the window's first column (row), only from the column (row) where the rectangle starts.
        if ((c > firstColumn && b.x1() < columnLeft) || (r > firstRow && b.y1() < rowBottom)) continue;
        visit((std::size_t)m_entries[i].index);
      }
    }
  }
}

inline int vBoxGrid::column(int x) const {
  return (int)std::clamp<int64_t>((x - m_minX) / m_cellSize, 0, m_columns - 1);
}

inline int vBoxGrid::row(int y) const { return (int)std::clamp<int64_t>((y - m_minY) / m_cellSize, 0, m_rows - 1); }

// The box with every side moved out by margin (>= 0), clamped to the int range.
vBox grown(const vBox& box, int margin);

// Grids of the rectangle lists that are long enough to need one, each built on first use and kept
// as long as the cache. A list is known by its address, so it must neither change nor move while
// the cache lives.
class vBoxGridCache {
 public:
  explicit vBoxGridCache(std::size_t minBoxes) : m_minBoxes(minBoxes) {}

  // The grid of the list (rectangle i = *boxes[i]), or null for a list shorter than minBoxes.
  template <class Box>
  const vBoxGrid* find(const std::vector<Box*>& boxes);

 private:
  std::size_t m_minBoxes;
  std::unordered_map<const void*, std::unique_ptr<vBoxGrid>> m_grids;
};

template <class Box>
const vBoxGrid* vBoxGridCache::find(const std::vector<Box*>& boxes) {
  if (boxes.size() < m_minBoxes) return nullptr;
  std::unique_ptr<vBoxGrid>& grid = m_grids[&boxes];
  if (!grid) {
    std::vector<vBox> rects;
    rects.reserve(boxes.size());
    for (const Box* b : boxes) rects.push_back(*b);
    grid = std::make_unique<vBoxGrid>(rects);
  }
  return grid.get();
}

}  // namespace vLib
