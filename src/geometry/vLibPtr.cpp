#include "geometry/vLibPtr.h"

#include <algorithm>
#include <climits>
#include <map>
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

// Sweeps the edges from left to right: horizontal edges open at their left end, vertical edges
// look for open ones within their span, horizontal edges close at their right end. Calls
// wrong(vertical, horizontal) for every pair that meets, in sweep order, and stops at the first
// for which it is true; true if there was one.
template <class Wrong>
bool findWrongMeeting(const std::vector<Edge>& horizontal, const std::vector<Edge>& vertical, Wrong wrong) {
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
        if (wrong(edge, horizontal[it->second])) return true;
    }
  }
  return false;
}

// A horizontal and a vertical edge that meet, other than consecutive ones (which meet only at
// their shared vertex). At most two open edges in a span are consecutive to the vertical edge,
// so each look ends after three.
bool findCrossing(const std::vector<Edge>& horizontal, const std::vector<Edge>& vertical, size_t count,
                  vPoint& contact) {
  return findWrongMeeting(horizontal, vertical, [&](const Edge& v, const Edge& h) {
    if (consecutive(h.index, v.index, count)) return false;
    contact.set(v.at, h.at);
    return true;
  });
}

// An axis-parallel edge with the way it runs along its line: +1 towards higher positions.
struct DirectedEdge {
  int at, from, to;
};

// The stretches of one line that the edges on it cover once net, each edge counted +1 or -1 by
// its direction: opposite edges over the same stretch cancel. Appends them to out as edges from
// lo to hi; false when some stretch is covered twice the same way. Stretches that meet are one.
bool netStretches(std::vector<DirectedEdge>::const_iterator begin, std::vector<DirectedEdge>::const_iterator end,
                  std::vector<Edge>& out) {
  std::vector<std::pair<int, int>> steps;  // position, change of the net cover
  for (auto e = begin; e != end; ++e) {
    const int direction = e->to > e->from ? 1 : -1;
    steps.emplace_back(std::min(e->from, e->to), direction);
    steps.emplace_back(std::max(e->from, e->to), -direction);
  }
  std::sort(steps.begin(), steps.end());
  int net = 0;
  for (size_t k = 0; k < steps.size();) {
    const int position = steps[k].first;
    const int before = net;
    for (; k < steps.size() && steps[k].first == position; ++k) net += steps[k].second;
    if (net < -1 || net > 1) return false;
    if (before == 0 && net != 0) out.push_back({begin->at, position, position, 0});
    if (before != 0 && net != before) {
      out.back().hi = position;
      if (net != 0) out.push_back({begin->at, position, position, 0});
    }
  }
  return true;
}

// The net stretches of every line of the edges.
bool netBoundary(std::vector<DirectedEdge> edges, std::vector<Edge>& out) {
  std::sort(edges.begin(), edges.end(), [](const DirectedEdge& a, const DirectedEdge& b) { return a.at < b.at; });
  for (auto lineBegin = edges.begin(); lineBegin != edges.end();) {
    auto lineEnd = lineBegin;
    while (lineEnd != edges.end() && lineEnd->at == lineBegin->at) ++lineEnd;
    if (!netStretches(lineBegin, lineEnd, out)) return false;
    lineBegin = lineEnd;
  }
  return true;
}

// Whether horizontal and vertical stretches meet only at corners: points that end exactly one
// stretch of each kind. A vertical stretch may meet open horizontal ones only at its two ends,
// so each look ends after three.
bool meetOnlyAtCorners(const std::vector<Edge>& horizontal, const std::vector<Edge>& vertical) {
  return !findWrongMeeting(horizontal, vertical, [](const Edge& v, const Edge& h) {
    const bool atEnds = (h.at == v.lo || h.at == v.hi) && (v.at == h.lo || v.at == h.hi);
    return !atEnds;
  });
}

}  // namespace

bool PTR::slitRegionCorners(const std::vector<vPoint>& points, std::vector<vPoint>& corners) {
  const std::vector<vPoint> path = withoutRepeats(points);
  std::vector<DirectedEdge> horizontalEdges, verticalEdges;
  for (size_t k = 0; k < path.size(); ++k) {
    const vPoint& a = path[k];
    const vPoint& b = path[(k + 1) % path.size()];
    if (a.y() == b.y()) horizontalEdges.push_back({a.y(), a.x(), b.x()});
    else if (a.x() == b.x()) verticalEdges.push_back({a.x(), a.y(), b.y()});
    else return false;
  }
  std::vector<Edge> horizontal, vertical;
  if (!netBoundary(horizontalEdges, horizontal) || !netBoundary(verticalEdges, vertical)) return false;
  // Each corner ends one horizontal and one vertical stretch, and nothing else meets there.
  std::map<std::pair<int, int>, std::pair<int, int>> ends;  // (x, y) -> horizontal, vertical ends
  for (const Edge& e : horizontal) {
    ++ends[{e.lo, e.at}].first;
    ++ends[{e.hi, e.at}].first;
  }
  for (const Edge& e : vertical) {
    ++ends[{e.at, e.lo}].second;
    ++ends[{e.at, e.hi}].second;
  }
  for (const auto& [point, count] : ends)
    if (count != std::make_pair(1, 1)) return false;
  if (ends.size() < 4 || !meetOnlyAtCorners(horizontal, vertical)) return false;
  corners.clear();
  for (const auto& [point, count] : ends) corners.emplace_back(point.first, point.second);
  return true;
}

__int128 PTR::twiceSignedArea(const std::vector<vPoint>& points) {
  __int128 sum = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    const vPoint& a = points[k];
    const vPoint& b = points[(k + 1) % points.size()];
    sum += (__int128)a.x() * b.y() - (__int128)b.x() * a.y();
  }
  return sum;
}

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

bool PTR::isRectangle(const std::vector<vPoint>& points) {
  if (points.size() != 4) return false;
  const bool firstHorizontal = points[0].y() == points[1].y();
  for (size_t k = 0; k < 4; ++k) {
    const vPoint& p = points[k];
    const vPoint& q = points[(k + 1) % 4];
    const bool horizontal = (k % 2 == 0) == firstHorizontal;
    if (horizontal ? (p.y() != q.y() || p.x() == q.x()) : (p.x() != q.x() || p.y() == q.y())) return false;
  }
  return true;
}

bool PTR::cutSlabs(std::vector<vPoint>& points, SlabSink& sink, size_t maxPasses) {
  CornerSet corners(points);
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
