#include "geometry/vLibBoxGrid.h"

#include <algorithm>
#include <cmath>

namespace vLib {

namespace {

// Bounds on the grid's size for n rectangles: at most kCellsPerBox * n cells and kEntriesPerBox * n
// listings. Square cells of about the mean area per rectangle meet both for a layout of separate
// wires; overlapping or very elongated inputs get coarser cells rather than an index that outgrows
// the rectangles it holds.
constexpr std::size_t kCellsPerBox = 4;
constexpr std::size_t kEntriesPerBox = 8;
constexpr std::size_t kSlack = 16;

}  // namespace

vBoxGrid::vBoxGrid(const std::vector<vBox>& boxes) {
  chooseCells(boxes);
  fill(boxes);
}

void vBoxGrid::chooseCells(const std::vector<vBox>& boxes) {
  const std::size_t n = boxes.size();
  if (n == 0) return;
  m_minX = m_minY = INT64_MAX;
  m_maxX = m_maxY = INT64_MIN;
  for (const vBox& b : boxes) {
    m_minX = std::min<int64_t>(m_minX, b.x1());
    m_minY = std::min<int64_t>(m_minY, b.y1());
    m_maxX = std::max<int64_t>(m_maxX, b.x2());
    m_maxY = std::max<int64_t>(m_maxY, b.y2());
  }
  const int64_t width = m_maxX - m_minX + 1;
  const int64_t height = m_maxY - m_minY + 1;
  m_cellSize = std::max<int64_t>(1, (int64_t)std::ceil(std::sqrt((double)width * (double)height / (double)n)));
  for (;; m_cellSize *= 2) {
    const int64_t columns = (width - 1) / m_cellSize + 1;
    const int64_t rows = (height - 1) / m_cellSize + 1;
    if ((std::size_t)(columns * rows) > kCellsPerBox * n + kSlack) continue;
    m_columns = (int)columns;
    m_rows = (int)rows;
    std::size_t entries = 0;
    for (const vBox& b : boxes) entries += cellsCovered(b);
    if (entries <= kEntriesPerBox * n + kSlack || (m_columns == 1 && m_rows == 1)) return;
  }
}

void vBoxGrid::fill(const std::vector<vBox>& boxes) {
  if (m_columns == 0) return;
  const std::size_t cells = (std::size_t)m_columns * m_rows;
  auto forEachCell = [this](const vBox& b, auto&& visit) {
    for (int r = row(b.y1()); r <= row(b.y2()); ++r) {
      for (int c = column(b.x1()); c <= column(b.x2()); ++c) visit((std::size_t)r * m_columns + c);
    }
  };
  // Count the listings per cell, turn the counts into start offsets, then place the rectangles.
  m_cellStart.assign(cells + 1, 0);
  for (const vBox& b : boxes) forEachCell(b, [this](std::size_t cell) { ++m_cellStart[cell + 1]; });
  for (std::size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
  m_entries.resize(m_cellStart[cells]);
  std::vector<std::size_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    forEachCell(boxes[i], [&](std::size_t cell) { m_entries[next[cell]++] = {boxes[i], (std::uint32_t)i}; });
  }
}

std::size_t vBoxGrid::cellsCovered(const vBox& b) const {
  return (std::size_t)(column(b.x2()) - column(b.x1()) + 1) * (std::size_t)(row(b.y2()) - row(b.y1()) + 1);
}

bool vBoxGrid::outside(const vBox& window) const {
  return m_entries.empty() || window.x1() > m_maxX || window.x2() < m_minX || window.y1() > m_maxY ||
         window.y2() < m_minY;
}

bool vBoxGrid::anyTouching(const vBox& window) const {
  if (window.isDegenerate() || outside(window)) return false;
  for (int r = row(window.y1()); r <= row(window.y2()); ++r) {
    for (int c = column(window.x1()); c <= column(window.x2()); ++c) {
      const std::size_t cell = (std::size_t)r * m_columns + c;
      for (std::size_t i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
        if (m_entries[i].box.overlaps(window, true)) return true;
      }
    }
  }
  return false;
}

vBox grown(const vBox& box, int margin) {
  auto clampToInt = [](int64_t v) { return (int)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
  return vBox(clampToInt((int64_t)box.x1() - margin), clampToInt((int64_t)box.y1() - margin),
              clampToInt((int64_t)box.x2() + margin), clampToInt((int64_t)box.y2() + margin));
}

}  // namespace vLib
