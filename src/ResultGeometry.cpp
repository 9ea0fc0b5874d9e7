/*
 * Turns result geometry into output shapes. regionPolygons merges boxes with Boost.Polygon's
 * rectilinear set and emits each connected region as one vertex list, or as its rectangles when it
 * has holes. markerBetween builds a marker rectangle one axis at a time: it takes the gap or
 * overlap of the two boxes' ranges, then grows it to the minimum size.
 */
#include "ResultGeometry.h"

#include <algorithm>
#include <boost/polygon/polygon.hpp>

#include "myShape.h"

namespace gtl = boost::polygon;

namespace {

std::vector<vLib::vPoint> rectanglePolygon(const gtl::rectangle_data<int>& r) {
  const int x1 = gtl::xl(r), y1 = gtl::yl(r), x2 = gtl::xh(r), y2 = gtl::yh(r);
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

void appendRegion(const gtl::polygon_90_with_holes_data<int>& region, std::vector<std::vector<vLib::vPoint>>& out) {
  // A region without holes has its outline vertices copied in order.
  if (region.begin_holes() == region.end_holes()) {
    std::vector<vLib::vPoint> polygon;
    for (auto it = region.begin(); it != region.end(); ++it) polygon.emplace_back(gtl::x(*it), gtl::y(*it));
    out.push_back(polygon);
    return;
  }
  // A region with a hole cannot be written as one simple polygon: write its rectangles.
  gtl::polygon_90_set_data<int> regionSet;
  regionSet.insert(region);
  std::vector<gtl::rectangle_data<int>> rectangles;
  regionSet.get_rectangles(rectangles);
  for (const gtl::rectangle_data<int>& r : rectangles) out.push_back(rectanglePolygon(r));
}

// The interval between two ranges, or their common part when they meet.
void between(int aLo, int aHi, int bLo, int bHi, int& lo, int& hi) {
  // For a gap, [0,10] and [15,20] give lo 10 and hi 15. For an overlap, [0,10] and [5,20] give lo
  // 5 and hi 10.
  lo = std::max(aLo, bLo) <= std::min(aHi, bHi) ? std::max(aLo, bLo) : std::min(aHi, bHi);
  hi = std::max(aLo, bLo) <= std::min(aHi, bHi) ? std::min(aHi, bHi) : std::max(aLo, bLo);
}

void growTo(int& lo, int& hi, int minSize) {
  if (hi - lo >= minSize) return;
  // The growth is split between both ends and rounded up. For example, size 5 with minimum 10
  // grows by 3 each way, to 11.
  const int grow = (minSize - (hi - lo) + 1) / 2;
  lo -= grow;
  hi += grow;
}

}  // namespace

std::vector<std::vector<vLib::vPoint>> regionPolygons(const std::vector<myBox*>& boxes) {
  gtl::polygon_90_set_data<int> set;
  for (const myBox* b : boxes) {
    // Boxes of zero width or height add no area and are left out.
    if (b->dx() > 0 && b->dy() > 0) set.insert(gtl::rectangle_data<int>(b->x1(), b->y1(), b->x2(), b->y2()));
  }
  std::vector<gtl::polygon_90_with_holes_data<int>> regions;
  set.get(regions);
  std::vector<std::vector<vLib::vPoint>> polygons;
  for (const auto& region : regions) appendRegion(region, polygons);
  return polygons;
}

vLib::vBox markerBetween(const vLib::vBox& a, const vLib::vBox& b, int minSize) {
  int x1, x2, y1, y2;
  between(a.x1(), a.x2(), b.x1(), b.x2(), x1, x2);
  between(a.y1(), a.y2(), b.y1(), b.y2(), y1, y2);
  growTo(x1, x2, minSize);
  growTo(y1, y2, minSize);
  return vLib::vBox(x1, y1, x2, y2);
}
