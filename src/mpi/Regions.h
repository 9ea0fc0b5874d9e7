#pragma once
// The layout cut into one region per rank: strips across the longer side of the layout's
// bounding box, balanced by the number of wires. Each rank holds the wires whose bounding box
// touches its region widened by the halo, so that every relation the stages look for between
// two wires is seen whole by at least one rank.
#include <cstdint>
#include <vector>

#include "geometry/vLibShape.h"
#include "run/global.h"

// How far around a wire the stages look for other wires and end-cuts: the end-cut
// compatibility test searches twice the spacing around a cut, a cut lies in a gap narrower than
// the spacing beside its wire and is at most the widest end-cut long. The wire relations (a
// window of twice the spacing, conflicts below the spacing), the shadows of conflicting
// neighbours at stitch candidates (the spacing) and the free-space test of a cut all reach
// less. The components need only the spacing: two conflicting wires come closer than it.
int haloWidth(const RunRules& rules);

// Wire centres counted along one axis of the layout, in equal bins between its bounds.
struct CentreCounts {
  bool alongX = true;     // the axis across which the strips are cut: the layout's longer side
  std::int64_t low = 0;   // the layout's lowest coordinate on that axis
  std::int64_t high = 0;  // and its highest
  std::vector<std::int64_t> bins;
};

// Empty bins along the longer side of the layout box, ready for counting.
CentreCounts emptyCentreCounts(const vLib::vBox& layout, int binCount);
void countCentre(CentreCounts& counts, const vLib::vBox& wire);

class RegionPlan {
 public:
  // One strip per rank along the counted axis, cut where the counted centres reach each
  // rank's equal share; the outer strips reach to infinity, so every point lies in a strip.
  RegionPlan(const CentreCounts& counts, int ranks, int halo);

  int regions() const { return (int)m_cuts.size() + 1; }
  int halo() const { return m_halo; }
  // The coordinates between the strips, ascending, on the counted axis.
  const std::vector<std::int64_t>& cuts() const { return m_cuts; }
  // The ranks whose region widened by the halo the box touches, ascending.
  std::vector<int> holders(const vLib::vBox& box) const;

 private:
  bool m_alongX;
  int m_halo;
  std::vector<std::int64_t> m_cuts;
};
