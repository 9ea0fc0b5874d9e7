/*
 * Implements point equality and the rectangle operations of vBox: set normalises every box so that
 * x1 <= x2 and y1 <= y2, and overlaps, getDrct2Box and getDist2Box rely on that. Direction and
 * distance compare the two boxes one axis at a time, then combine the two results, and the free
 * functions box2BoxDirection and box2BoxDist forward to them.
 */
#include "geometry/vLibShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vLib {

bool operator==(const vPoint& a, const vPoint& b) { return a.x() == b.x() && a.y() == b.y(); }

void vBox::set(int x1, int y1, int x2, int y2) {
  m_x1 = x1;
  m_y1 = y1;
  m_x2 = x2;
  m_y2 = y2;
  // Swapping keeps the box normalised: set(5, 0, 1, 3) stores x1 1 and x2 5.
  if (m_x1 > m_x2) std::swap(m_x1, m_x2);
  if (m_y1 > m_y2) std::swap(m_y1, m_y2);
}

bool vBox::isHor() const { return (long long)m_x2 - m_x1 >= (long long)m_y2 - m_y1; }

bool vBox::isDegenerate() const { return m_x1 == m_x2 || m_y1 == m_y2; }

bool vBox::overlaps(const vBox& b, bool touch) const {
  // Degenerate boxes are refused first, so they overlap nothing even when touch is true.
  if (isDegenerate() || b.isDegenerate()) return false;
  if (touch) return m_x1 <= b.m_x2 && m_y1 <= b.m_y2 && m_x2 >= b.m_x1 && m_y2 >= b.m_y1;
  return m_x1 < b.m_x2 && m_y1 < b.m_y2 && m_x2 > b.m_x1 && m_y2 > b.m_y1;
}

void vBox::intersection(const vBox& b, int& x1, int& y1, int& x2, int& y2) const {
  x1 = std::max(m_x1, b.m_x1);
  y1 = std::max(m_y1, b.m_y1);
  x2 = std::min(m_x2, b.m_x2);
  y2 = std::min(m_y2, b.m_y2);
}

namespace {
// Position of b against a on one axis: +1 beyond the high side, -1 before the low side, 0 middle.
int axisSide(int aLo, int aHi, int bLo, int bHi) {
  // Equal edges (aHi == bLo) count as beyond, so boxes that only touch are reported beside each
  // other, not as overlapping.
  if (aHi <= bLo) return 1;
  if (bHi <= aLo) return -1;
  return 0;
}
}  // namespace

int vBox::getDrct2Box(const vBox& b) const {
  const int col = axisSide(m_x1, m_x2, b.m_x1, b.m_x2);
  const int row = axisSide(m_y1, m_y2, b.m_y1, b.m_y2);
  if (col == 1) return row == 1 ? 4 : row == -1 ? 7 : 1;
  if (col == -1) return row == 1 ? 5 : row == -1 ? 6 : 2;
  return row == 1 ? 0 : row == -1 ? 3 : 8;
}

int vBox::getDist2Box(const vBox& b, int cap) const {
  // Gaps as 64-bit values: coordinates near the 32-bit limits must not overflow.
  const long long gx = std::max({0LL, (long long)b.m_x1 - m_x2, (long long)m_x1 - b.m_x2});
  const long long gy = std::max({0LL, (long long)b.m_y1 - m_y2, (long long)m_y1 - b.m_y2});
  long long dist;
  if (gx == 0 || gy == 0) {
    dist = gx + gy;
  } else {
    // A gap above cap makes the diagonal above cap too, so sqrt is skipped; gaps of 3 and 4 give
    // 5.
    if (gx > cap || gy > cap) return cap;
    dist = (long long)std::sqrt((double)gx * (double)gx + (double)gy * (double)gy);
  }
  return dist < cap ? (int)dist : cap;
}

int box2BoxDirection(const vBox& a, const vBox& b) { return a.getDrct2Box(b); }
int box2BoxDist(const vBox& a, const vBox& b, int cap) { return a.getDist2Box(b, cap); }

vShape::vShape(int x1, int y1, int x2, int y2) : m_bbox(x1, y1, x2, y2) {}

void vShape::setPoints(const std::vector<vPoint>& points) {
  m_vpoints.insert(m_vpoints.end(), points.begin(), points.end());
}

}  // namespace vLib
