/*
 * Turns layout geometry into what the result files hold: database-unit coordinates, merged
 * polygons and visible markers. DatabaseUnits maps each coordinate so the reader's own truncating
 * conversion gives it back. regionPolygons merges boxes in a Boost.Polygon set and hands each
 * connected region to appendRegion, which writes it as its outline or as rectangles.
 * closestLinkedPieces indexes the pairs and the pieces of their second super-shapes, then follows
 * the relation links of the first super-shapes' pieces. pairMarkers turns each found piece pair
 * into a box through between and growTo.
 */
#include "results/ResultGeometry.h"

#include <algorithm>
#include <boost/polygon/polygon.hpp>
#include <climits>
#include <cmath>
#include <set>
#include <unordered_map>

#include "layout/myShape.h"
#include "layout/mySuperShape.h"

namespace gtl = boost::polygon;

namespace {

using Rectangle = gtl::rectangle_data<long long>;
using Region = gtl::polygon_90_with_holes_data<long long>;

DbPolygon rectanglePolygon(const Rectangle& r) {
  const long long x1 = gtl::xl(r), y1 = gtl::yl(r), x2 = gtl::xh(r), y2 = gtl::yh(r);
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Only the outer boundary is read; holes are left out, so appendRegion must check for them
// separately.
DbPolygon outline(const Region& region) {
  DbPolygon polygon;
  for (auto it = region.begin(); it != region.end(); ++it) polygon.push_back({gtl::x(*it), gtl::y(*it)});
  return polygon;
}

// An outline that passes a vertex twice (two parts meeting at a corner) is not simple.
bool touchesItself(DbPolygon polygon) {
  // The copy is sorted so that equal vertices sit side by side for adjacent_find; the caller's
  // vertex order is untouched.
  std::sort(polygon.begin(), polygon.end(), [](const DbPoint& a, const DbPoint& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  return std::adjacent_find(polygon.begin(), polygon.end(), [](const DbPoint& a, const DbPoint& b) {
           return a.x == b.x && a.y == b.y;
         }) != polygon.end();
}

void appendRegion(const Region& region, std::vector<DbPolygon>& out) {
  DbPolygon polygon = outline(region);
  // Rectangles from the set have no holes and no repeated vertex, so they are simple where the
  // outline is not.
  if (region.begin_holes() == region.end_holes() && !touchesItself(polygon)) {
    out.push_back(std::move(polygon));
    return;
  }
  gtl::polygon_90_set_data<long long> regionSet;
  regionSet.insert(region);
  std::vector<Rectangle> rectangles;
  regionSet.get_rectangles(rectangles);
  for (const Rectangle& r : rectangles) out.push_back(rectanglePolygon(r));
}

// The interval between two ranges, or their common part when they meet.
void between(int aLo, int aHi, int bLo, int bHi, int& lo, int& hi) {
  // For [0,10] and [15,20], innerLo is 15 and innerHi is 10, so lo = 10 and hi = 15, the gap; for
  // [0,10] and [5,20] it gives 5..10, the common part.
  const int innerLo = std::max(aLo, bLo), innerHi = std::min(aHi, bHi);
  lo = std::min(innerLo, innerHi);
  hi = std::max(innerLo, innerHi);
}

void growTo(int& lo, int& hi, int minSize) {
  if (hi - lo >= minSize) return;
  // Half the shortfall, rounded up, goes on each side: size 3 with minSize 10 grows by (7 + 1) / 2
  // = 4 to size 11.
  const int grow = (minSize - (hi - lo) + 1) / 2;
  lo -= grow;
  hi += grow;
}

// j goes through unsigned int so that a negative j cannot set the high bits that hold i.
long long pairKey(int i, int j) { return ((long long)i << 32) | (unsigned int)j; }

}  // namespace

// The reader's own conversion: the product in double precision, truncated toward zero.
int DatabaseUnits::readBack(long long db) const { return (int)((double)db * m_scale); }

long long DatabaseUnits::operator()(int v) const {
  // readBack truncates, so the rounded value can read back one off v; one step either way is tried
  // before it is kept anyway.
  const long long nearest = std::llround((double)v / m_scale);
  for (long long db : {nearest, nearest + 1, nearest - 1}) {
    if (readBack(db) == v) return db;
  }
  return nearest;
}

DbBox DatabaseUnits::operator()(const vLib::vBox& b) const {
  return {(*this)(b.x1()), (*this)(b.y1()), (*this)(b.x2()), (*this)(b.y2())};
}

std::vector<DbPolygon> regionPolygons(const std::vector<DbBox>& boxes) {
  gtl::polygon_90_set_data<long long> set;
  for (const DbBox& b : boxes) {
    // Boxes with no area are skipped; they would add nothing to the region.
    if (b.x2 > b.x1 && b.y2 > b.y1) set.insert(Rectangle(b.x1, b.y1, b.x2, b.y2));
  }
  std::vector<Region> regions;
  set.get(regions);
  std::vector<DbPolygon> polygons;
  for (const Region& region : regions) appendRegion(region, polygons);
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

std::vector<std::pair<const myBox*, const myBox*>> closestLinkedPieces(const std::vector<mySuperShape*>& dg,
                                                                       const std::vector<std::pair<int, int>>& pairs,
                                                                       vLib::vFlatSet<myBox*> myBox::*relation) {
  std::vector<std::pair<const myBox*, const myBox*>> closest(pairs.size(), {nullptr, nullptr});
  std::vector<int> distance(pairs.size(), INT_MAX);
  std::unordered_map<long long, size_t> pairIndex;
  std::unordered_map<const myBox*, int> owner;  // pieces of the pairs' second super-shapes
  std::set<int> firsts;
  for (size_t p = 0; p < pairs.size(); ++p) {
    pairIndex.emplace(pairKey(pairs[p].first, pairs[p].second), p);
    // emplace keeps the first owner when a piece is listed under more than one second super-shape.
    for (const myBox* piece : dg[pairs[p].second]->m_boxes) owner.emplace(piece, pairs[p].second);
    firsts.insert(pairs[p].first);
  }
  // Each first super-shape is scanned once, however many pairs it is in.
  for (const int i : firsts) {
    for (const myBox* a : dg[i]->m_boxes) {
      for (const myBox* b : a->*relation) {
        const auto j = owner.find(b);
        if (j == owner.end()) continue;
        // Links to a j that is not paired with i are passed over.
        const auto p = pairIndex.find(pairKey(i, j->second));
        if (p == pairIndex.end()) continue;
        const int d = vLib::box2BoxDist(*a, *b, INT_MAX);
        // Of equally close pieces of one first piece, the lowest-numbered: the relation set is
        // ordered by address, which must not decide where a marker goes.
        const std::pair<const myBox*, const myBox*>& best = closest[p->second];
        // best.first == a is tested first, so the second piece of an unfilled entry, which is
        // null, is never read.
        const bool tieWon = d == distance[p->second] && best.first == a && b->getLgId() < best.second->getLgId();
        if (d < distance[p->second] || tieWon) {
          distance[p->second] = d;
          closest[p->second] = {a, b};
        }
      }
    }
  }
  return closest;
}

std::vector<vLib::vBox> pairMarkers(const std::vector<mySuperShape*>& dg, const std::vector<std::pair<int, int>>& pairs,
                                    vLib::vFlatSet<myBox*> myBox::*relation, int minSize) {
  std::vector<vLib::vBox> markers;
  for (const auto& pieces : closestLinkedPieces(dg, pairs, relation)) {
    // A null first piece means no link was found; such a pair gets no marker, so there can be
    // fewer markers than pairs.
    if (pieces.first) markers.push_back(markerBetween(*pieces.first, *pieces.second, minSize));
  }
  return markers;
}
