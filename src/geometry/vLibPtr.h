#pragma once
// Polygon-to-rectangle conversion: cuts a rectilinear polygon into rectangles, one slab at a
// time at its bottom row or left column, toggling the slab corners in the corner multiset.
// Each cut costs O(log n) (CornerSet), the check of the edges O(n log n) (a sweep).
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
  // to out; consumes points. False when three consecutive vertices are collinear (nothing
  // cut), when edges cross or touch (findEdgeContact; nothing cut) or when the polygon
  // is not a closed rectilinear one (the rectangles cut so far stay in out).
  template <class T>
  static bool polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out);

  // Three consecutive vertices on one line, not counting the wrap from the last to the first.
  static bool findLine(const std::vector<vPoint>& points);
  // A point where two axis-parallel edges meet other than two consecutive edges at their
  // shared vertex: edges that cross, touch or overlap. Judges polygons of four or more
  // vertices once consecutive repeats are dropped; slanted edges are left out.
  static bool findEdgeContact(const std::vector<vPoint>& points, vPoint& contact);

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

  // Cuts slabs until no corner is left; false if the cut got stuck. Leaves the corners not
  // cut away in points.
  static bool cutSlabs(std::vector<vPoint>& points, SlabSink& sink);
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
  if (findLine(points)) return false;
  vPoint contact;
  if (findEdgeContact(points, contact)) return false;
  SlabsInto<T> sink(out);
  return cutSlabs(points, sink);
}

}  // namespace vLib
