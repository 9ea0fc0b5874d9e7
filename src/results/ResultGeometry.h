#pragma once
// Geometry helpers of the result files.
#include <set>
#include <utility>
#include <vector>

#include "geometry/vLibFlatSet.h"
#include "geometry/vLibShape.h"

class myBox;
class mySuperShape;

// Coordinates in the input file's database units: 64-bit, because a database unit smaller
// than a layout unit gives values beyond the 32-bit range.
struct DbPoint {
  long long x, y;
};
struct DbBox {
  long long x1, y1, x2, y2;
};
using DbPolygon = std::vector<DbPoint>;  // open vertex list

// Converts layout units back to the database units the input was written in. A coordinate
// that came from the input is mapped to a value the reader turns into the same coordinate
// again; any other one is rounded to the nearest database unit. Both ways keep the order of
// coordinates, so boxes that meet still meet.
class DatabaseUnits {
 public:
  explicit DatabaseUnits(double layoutUnitsPerDbUnit) : m_scale(layoutUnitsPerDbUnit) {}
  long long operator()(int v) const;
  DbBox operator()(const vLib::vBox& b) const;

 private:
  int readBack(long long db) const;

  double m_scale;
};

// The region covered by the boxes, as simple polygons: one per connected region, or its
// rectangles where a region has a hole or its outline touches itself.
std::vector<DbPolygon> regionPolygons(const std::vector<DbBox>& boxes);

// Smallest side of a marker in the result layout and the report database, in layout units.
constexpr int kMarkerSize = 10;

// A rectangle marking the space between two boxes (their gap, or their common part when they
// meet), grown to at least minSize in each direction so that it can be seen.
vLib::vBox markerBetween(const vLib::vBox& a, const vLib::vBox& b, int minSize);

// For each pair (i, j) of super-shapes of one graph, the closest two of their pieces that are
// linked by relation (m_conflictBoxes for conflict pairs, m_touchBoxes for stitch pairs), or
// two null pointers when no piece of i is linked to one of j; of equally close pairs, the first
// piece of i and then the lowest-numbered piece of j. The work is linear in the links of the
// pieces of the pairs' first super-shapes, however many pieces they have.
std::vector<std::pair<const myBox*, const myBox*>> closestLinkedPieces(const std::vector<mySuperShape*>& dg,
                                                                       const std::vector<std::pair<int, int>>& pairs,
                                                                       vLib::vFlatSet<myBox*> myBox::*relation);

// A marker between the closest linked pieces of every pair that has such pieces (see
// closestLinkedPieces and markerBetween), in the order of the pairs.
std::vector<vLib::vBox> pairMarkers(const std::vector<mySuperShape*>& dg, const std::vector<std::pair<int, int>>& pairs,
                                    vLib::vFlatSet<myBox*> myBox::*relation, int minSize);
