#pragma once
// Polygon-to-rectangle conversion: cuts a rectilinear polygon into rectangles, one slab at a
// time at its bottom row or left column, toggling the slab corners in the vertex multiset.
#include <cstdio>
#include <vector>

#include "run/messages.h"
#include "geometry/vLibShape.h"

namespace vLib {

class PTR {
 public:
  static constexpr int kNone = 1073741823;  // "no vertex" of the range searches

  // Cuts the polygon (vertices in boundary order, no closing repeat) into rectangles appended
  // to out; consumes points. False when three consecutive vertices are collinear (reported,
  // nothing cut) or the polygon is not a closed rectilinear one (the rectangles cut so far
  // stay in out).
  template <class T>
  static bool polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out);

  static bool findLine(std::vector<vPoint> points);
  static bool findPkPlPm(const std::vector<vPoint>& points, vPoint& Pk, vPoint& Pl, vPoint& Pm);
  static bool findVkVlVm(const std::vector<vPoint>& points, vPoint& Vk, vPoint& Vl, vPoint& Vm);
  static int getHorRangeNext(const std::vector<vPoint>& points, int xlo, int xhi, int y0);
  static int getVerRangeNext(const std::vector<vPoint>& points, int ylo, int yhi, int x0);
  static void F(std::vector<vPoint>& points, int x, int y);
};

template <class T>
bool PTR::polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out) {
  if (findLine(points)) {
    std::printf("%s", msg::kCollinear);
    return false;
  }
  // A simple rectilinear polygon of n vertices is cut into fewer than n / 2 rectangles; the
  // bound of n passes only stops input that is not one (self-intersecting, duplicate
  // vertices, slanted edges) from toggling corners forever.
  const size_t maxPasses = points.size();
  for (size_t pass = 0; !points.empty(); ++pass) {
    if (pass == maxPasses) return false;
    vPoint Pk, Pl, Pm, Vk, Vl, Vm;
    if (!findPkPlPm(points, Pk, Pl, Pm)) return false;
    if (!findVkVlVm(points, Vk, Vl, Vm)) return false;
    // Gaps in 64 bits: the none value minus a coordinate must not overflow.
    const long long dh = (long long)getHorRangeNext(points, Pk.x(), Pl.x(), Pm.y()) - Pm.y();
    const long long dv = (long long)getVerRangeNext(points, Vk.y(), Vl.y(), Vm.x()) - Vm.x();
    T slab(-1, -1, -1, -1);
    if (dh >= dv)
      slab.set(Pk.x(), Pk.y(), Pl.x(), Pm.y());
    else
      slab.set(Vk.x(), Vk.y(), Vm.x(), Vl.y());
    out.push_back(slab);
    F(points, slab.x1(), slab.y1());
    F(points, slab.x1(), slab.y2());
    F(points, slab.x2(), slab.y1());
    F(points, slab.x2(), slab.y2());
  }
  return true;
}

}  // namespace vLib
