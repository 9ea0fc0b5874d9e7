#include "geometry/vLibPtr.h"

#include <algorithm>
#include <climits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/vLibCornerSet.h"

namespace vLib {

namespace {
bool oneLine(const vPoint& a, const vPoint& b, const vPoint& c) {
  return (a.x() == b.x() && b.x() == c.x()) || (a.y() == b.y() && b.y() == c.y());
}

// Positions at or beyond the none value count as none.
int orNone(int pos) { return pos < PTR::kNone ? pos : PTR::kNone; }

// Edge `index` of a polygon, axis-parallel: along the line `at` (the y of a horizontal edge, the
// x of a vertical one) from lo to hi.
struct Edge {
  int at, lo, hi;
  size_t index;
};

// The vertices without consecutive repeats, the wrap from the last to the first included.
std::vector<vPoint> withoutRepeats(const std::vector<vPoint>& points) {
  std::vector<vPoint> corners;
  for (const vPoint& p : points)
    if (corners.empty() || !(corners.back() == p)) corners.push_back(p);
  while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
  return corners;
}

bool consecutive(size_t a, size_t b, size_t count) { return (a + 1) % count == b || (b + 1) % count == a; }

// Two edges on one line that overlap, or that touch without being consecutive; writes the line
// and the position where the later one starts. Edges are taken in order along their lines,
// each compared with the one reaching furthest before it: an edge that touches an earlier one
// touches that one, and two earlier ones ending at the same point have been found already.
bool findCollinearContact(std::vector<Edge>& edges, size_t count, int& line, int& pos) {
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return std::tie(a.at, a.lo, a.hi) < std::tie(b.at, b.lo, b.hi); });
  size_t furthest = 0;
  for (size_t k = 1; k < edges.size(); ++k) {
    const Edge& edge = edges[k];
    if (edge.at != edges[k - 1].at) {
      furthest = k;
      continue;
    }
    const Edge& reach = edges[furthest];
    if (edge.lo < reach.hi || (edge.lo == reach.hi && !consecutive(edge.index, reach.index, count))) {
      line = edge.at;
      pos = edge.lo;
      return true;
    }
    if (edge.hi > reach.hi) furthest = k;
  }
  return false;
}

// A horizontal and a vertical edge that meet, other than consecutive ones (which meet only at
// their shared vertex). A sweep from left to right: horizontal edges open at their left end,
// vertical edges look for open ones within their span, horizontal edges close at their right
// end. At most two open edges in a span are consecutive to the vertical edge, so each look
// ends after three.
bool findCrossing(const std::vector<Edge>& horizontal, const std::vector<Edge>& vertical, size_t count,
                  vPoint& contact) {
  enum Kind { kOpen, kLook, kClose };
  std::vector<std::tuple<int, Kind, size_t>> events;  // x, kind, edge in its list
  for (size_t k = 0; k < horizontal.size(); ++k) {
    events.emplace_back(horizontal[k].lo, kOpen, k);
    events.emplace_back(horizontal[k].hi, kClose, k);
  }
  for (size_t k = 0; k < vertical.size(); ++k) events.emplace_back(vertical[k].at, kLook, k);
  std::sort(events.begin(), events.end());
  std::set<std::pair<int, size_t>> open;  // y, edge in the horizontal list
  for (const auto& [x, kind, k] : events) {
    if (kind == kOpen) {
      open.emplace(horizontal[k].at, k);
    } else if (kind == kClose) {
      open.erase({horizontal[k].at, k});
    } else {
      const Edge& edge = vertical[k];
      for (auto it = open.lower_bound({edge.lo, 0}); it != open.end() && it->first <= edge.hi; ++it)
        if (!consecutive(horizontal[it->second].index, edge.index, count)) {
          contact.set(x, it->first);
          return true;
        }
    }
  }
  return false;
}
}  // namespace

bool PTR::findLine(const std::vector<vPoint>& points) {
  for (size_t i = 0; i + 2 < points.size(); ++i)
    if (oneLine(points[i], points[i + 1], points[i + 2])) return true;
  return false;
}

bool PTR::findEdgeContact(const std::vector<vPoint>& points, vPoint& contact) {
  const std::vector<vPoint> corners = withoutRepeats(points);
  const size_t count = corners.size();
  if (count < 4) return false;
  std::vector<Edge> horizontal, vertical;
  for (size_t k = 0; k < count; ++k) {
    const vPoint& a = corners[k];
    const vPoint& b = corners[(k + 1) % count];
    if (a.y() == b.y())
      horizontal.push_back({a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x()), k});
    else if (a.x() == b.x())
      vertical.push_back({a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y()), k});
  }
  int line, pos;
  if (findCollinearContact(horizontal, count, line, pos)) {
    contact.set(pos, line);
    return true;
  }
  if (findCollinearContact(vertical, count, line, pos)) {
    contact.set(line, pos);
    return true;
  }
  return findCrossing(horizontal, vertical, count, contact);
}

bool PTR::findPkPlPm(const CornerSet& corners, vPoint& Pk, vPoint& Pl, vPoint& Pm) {
  if (corners.size() <= 3) return false;
  int ymin, xk, xl;
  corners.lowestRow(ymin, xk, xl);
  Pk.set(xk, ymin);
  Pl.set(xl, ymin);
  const int ym = getHorRangeNext(corners, xk, xl, ymin);
  if (ym == kNone) return false;
  const int xm = corners.leftmostInRow(ym);
  if (xm == INT_MAX) return false;
  Pm.set(xm, ym);
  return true;
}

bool PTR::findVkVlVm(const CornerSet& corners, vPoint& Vk, vPoint& Vl, vPoint& Vm) {
  if (corners.size() <= 3) return false;
  int xmin, yk, yl;
  corners.leftmostColumn(xmin, yk, yl);
  Vk.set(xmin, yk);
  Vl.set(xmin, yl);
  const int Xm = getVerRangeNext(corners, yk, yl, xmin);
  if (Xm == kNone) return false;
  const int ym = corners.lowestInColumn(Xm);
  if (ym == INT_MAX) return false;
  Vm.set(Xm, ym);
  return true;
}

int PTR::getHorRangeNext(const CornerSet& corners, int xlo, int xhi, int y0) {
  return orNone(corners.nextYAbove(xlo, xhi, y0));
}

int PTR::getVerRangeNext(const CornerSet& corners, int ylo, int yhi, int x0) {
  return orNone(corners.nextXRightOf(ylo, yhi, x0));
}

void PTR::F(CornerSet& corners, int x, int y) { corners.toggle(x, y); }

bool PTR::cutSlabs(std::vector<vPoint>& points, SlabSink& sink) {
  CornerSet corners(points);
  // A simple rectilinear polygon of n vertices is cut into fewer than n / 2 rectangles; the
  // bound of n passes only stops input that is not one (duplicate vertices, slanted edges)
  // from toggling corners forever.
  const size_t maxPasses = points.size();
  for (size_t pass = 0; !corners.empty(); ++pass) {
    vPoint Pk, Pl, Pm, Vk, Vl, Vm;
    if (pass == maxPasses || !findPkPlPm(corners, Pk, Pl, Pm) || !findVkVlVm(corners, Vk, Vl, Vm)) {
      points = corners.points();
      return false;
    }
    // Gaps in 64 bits: the none value minus a coordinate must not overflow.
    const long long dh = (long long)getHorRangeNext(corners, Pk.x(), Pl.x(), Pm.y()) - Pm.y();
    const long long dv = (long long)getVerRangeNext(corners, Vk.y(), Vl.y(), Vm.x()) - Vm.x();
    const vBox slab = dh >= dv ? vBox(Pk.x(), Pk.y(), Pl.x(), Pm.y()) : vBox(Vk.x(), Vk.y(), Vm.x(), Vl.y());
    sink.add(slab);
    F(corners, slab.x1(), slab.y1());
    F(corners, slab.x1(), slab.y2());
    F(corners, slab.x2(), slab.y1());
    F(corners, slab.x2(), slab.y2());
  }
  points.clear();
  return true;
}

}  // namespace vLib
