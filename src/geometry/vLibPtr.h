#pragma once
// Polygon-to-rectangle conversion: cuts a rectilinear polygon into rectangles, one slab at a
// time at its bottom row or left column, toggling the slab corners in the corner multiset.
// Each cut costs O(log n) (CornerSet), the check of the edges O(n log n) (a sweep).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "run/messages.h"
#include "geometry/vLibShape.h"

namespace vLib {

class CornerSet;

class PTR {
 public:
  static constexpr int kNone = 1073741823;  // "no vertex" of the range searches

  // Cuts the polygon (vertices in boundary order, no closing repeat) into rectangles appended
  // to out; consumes points. A polygon that reaches its holes through zero-width slits is cut
  // as the region it bounds (slitRegionCorners). False when three consecutive vertices are
  // collinear (nothing cut), when edges cross or touch otherwise (nothing cut) or when the
  // polygon is not a closed rectilinear one (the rectangles cut so far stay in out).
  template <class T>
  static bool polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out);

  // Three consecutive vertices on one line, not counting the wrap from the last to the first.
  static bool findLine(const std::vector<vPoint>& points);
  // A point where two axis-parallel edges meet other than two consecutive edges at their
  // shared vertex: edges that cross, touch or overlap. Judges polygons of four or more
  // vertices once consecutive repeats are dropped; slanted edges are left out.
  static bool findEdgeContact(const std::vector<vPoint>& points, vPoint& contact);
  // The corners of the region a polygon bounds once edges that run along each other in opposite
  // directions cancel: the zero-width slits by which one boundary reaches its holes, as layout
  // tools write a shape with holes. False when what is left is not the boundary of a region
  // (edges crossing or touching, running along each other the same way, or slanted).
  static bool slitRegionCorners(const std::vector<vPoint>& points, std::vector<vPoint>& corners);

  // The corners of the bottom slab: Pk and Pl, the two leftmost on the lowest row, and Pm on
  // the next row above within Pk..Pl, at that row's leftmost corner. False when fewer than four
  // corners are left or there is no such row.
  static bool findPkPlPm(const CornerSet& corners, vPoint& Pk, vPoint& Pl, vPoint& Pm);
  // The same for the left slab, with the axes exchanged.
  static bool findVkVlVm(const CornerSet& corners, vPoint& Vk, vPoint& Vl, vPoint& Vm);
  // The smallest y above y0 of the corners with xlo <= x <= xhi, kNone if there is none. Fast
  // for a y0 below the range's third-lowest row, as the cut asks (CornerLines::nextAbove).
  static int getHorRangeNext(const CornerSet& corners, int xlo, int xhi, int y0);
  // The smallest x right of x0 of the corners with ylo <= y <= yhi; the same with the axes exchanged.
  static int getVerRangeNext(const CornerSet& corners, int ylo, int yhi, int x0);
  // Toggles the corner (x, y): removes every copy, or adds it if there is none.
  static void F(CornerSet& corners, int x, int y);

 private:
  // Takes the slabs of a cut one by one.
  class SlabSink {
   public:
    virtual void add(const vBox& slab) = 0;

   protected:
    ~SlabSink() = default;
  };
  template <class T>
  class SlabsInto;

  // Cuts slabs until no corner is left; false if the cut got stuck or takes more than maxPasses
  // slabs. Leaves the corners not cut away in points. A simple rectilinear polygon of n vertices
  // is cut into fewer than n / 2 rectangles, a region with holes of n corners into fewer than
  // 2n; the bound only stops input that is neither (duplicate vertices, slanted edges) from
  // toggling corners forever.
  static bool cutSlabs(std::vector<vPoint>& points, SlabSink& sink, size_t maxPasses);
  // Cuts the region of a polygon with slits (slitRegionCorners). Only a polygon whose holes run
  // against its outer boundary bounds the region of its signed area: any other is refused,
  // with nothing appended to out and points kept.
  template <class T>
  static bool cutSlitRegion(std::vector<vPoint>& points, std::vector<T>& out);
  // Twice the signed area the boundary encloses (shoelace), counted with its winding.
  static __int128 twiceSignedArea(const std::vector<vPoint>& points);
  // Four vertices whose edges alternate between horizontal and vertical, none of length 0.
  static bool isRectangle(const std::vector<vPoint>& points);
};

// Appends each slab to a vector of boxes of type T.
template <class T>
class PTR::SlabsInto final : public PTR::SlabSink {
 public:
  explicit SlabsInto(std::vector<T>& out) : m_out(out) {}
  void add(const vBox& cut) override {
    T slab(-1, -1, -1, -1);
    slab.set(cut.x1(), cut.y1(), cut.x2(), cut.y2());
    m_out.push_back(slab);
  }

 private:
  std::vector<T>& m_out;
};

template <class T>
bool PTR::polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out) {
  // Most wires are rectangles: the cut below gives such a one as its only slab.
  if (isRectangle(points)) {
    SlabsInto<T>(out).add(vBox(std::min(points[0].x(), points[2].x()), std::min(points[0].y(), points[2].y()),
                               std::max(points[0].x(), points[2].x()), std::max(points[0].y(), points[2].y())));
    points.clear();
    return true;
  }
  if (findLine(points)) return false;
  vPoint contact;
  if (findEdgeContact(points, contact)) return cutSlitRegion(points, out);
  SlabsInto<T> sink(out);
  return cutSlabs(points, sink, points.size());
}

template <class T>
bool PTR::cutSlitRegion(std::vector<vPoint>& points, std::vector<T>& out) {
  std::vector<vPoint> corners;
  if (!slitRegionCorners(points, corners)) return false;
  const size_t first = out.size();
  SlabsInto<T> sink(out);
  bool cut = cutSlabs(corners, sink, 2 * corners.size());
  __int128 twiceArea = 0;
  for (size_t k = first; k < out.size(); ++k) twiceArea += 2 * (__int128)out[k].dx() * out[k].dy();
  const __int128 enclosed = twiceSignedArea(points);
  cut = cut && (twiceArea == enclosed || twiceArea == -enclosed);
  if (!cut) {
    out.erase(out.begin() + first, out.end());
    return false;
  }
  points.clear();
  return true;
}

}  // namespace vLib
