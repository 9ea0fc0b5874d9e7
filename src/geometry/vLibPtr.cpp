#include "geometry/vLibPtr.h"

#include <algorithm>
#include <climits>

#include "geometry/vLibCheck.h"

namespace vLib {

namespace {
bool oneLine(const vPoint& a, const vPoint& b, const vPoint& c) {
  return (a.x() == b.x() && b.x() == c.x()) || (a.y() == b.y() && b.y() == c.y());
}

// Smallest coordinate over the points selected by pick, or none if pick selects none.
template <class Pick>
int smallest(const std::vector<vPoint>& points, int none, Pick pick) {
  int best = none;
  for (const vPoint& p : points) {
    int value;
    if (pick(p, value) && value < best) best = value;
  }
  return best;
}

// Lowest row (or, with the axes exchanged, leftmost column): its coordinate and the two
// smallest distinct coordinates on the other axis among its vertices (hi is INT_MAX if the
// row holds one distinct value).
template <class Row, class Along>
void lowestRowPair(const std::vector<vPoint>& points, Row row, Along along, int& rowValue, int& lo, int& hi) {
  rowValue = INT_MAX;
  lo = INT_MAX;
  hi = INT_MAX;
  for (const vPoint& p : points) {
    const int r = row(p);
    const int a = along(p);
    if (r < rowValue) {
      rowValue = r;
      lo = a;
      hi = INT_MAX;
    } else if (r == rowValue) {
      if (a < lo) {
        hi = lo;
        lo = a;
      } else if (a > lo && a < hi) {
        hi = a;
      }
    }
  }
}
}  // namespace

bool PTR::findLine(std::vector<vPoint> points) {
  for (size_t i = 0; i + 2 < points.size(); ++i)
    if (oneLine(points[i], points[i + 1], points[i + 2])) return true;
  return false;
}

bool PTR::findPkPlPm(const std::vector<vPoint>& points, vPoint& Pk, vPoint& Pl, vPoint& Pm) {
  if (points.size() <= 3) return false;
  int ymin, xk, xl;
  lowestRowPair(points, [](const vPoint& p) { return p.y(); }, [](const vPoint& p) { return p.x(); }, ymin, xk, xl);
  Pk.set(xk, ymin);
  Pl.set(xl, ymin);
  const int ym = getHorRangeNext(points, xk, xl, ymin);
  if (ym == kNone) return false;
  const int xm = smallest(points, INT_MAX, [ym](const vPoint& p, int& v) {
    v = p.x();
    return p.y() == ym;
  });
  if (xm == INT_MAX) return false;
  Pm.set(xm, ym);
  return true;
}

bool PTR::findVkVlVm(const std::vector<vPoint>& points, vPoint& Vk, vPoint& Vl, vPoint& Vm) {
  if (points.size() <= 3) return false;
  int xmin, yk, yl;
  lowestRowPair(points, [](const vPoint& p) { return p.x(); }, [](const vPoint& p) { return p.y(); }, xmin, yk, yl);
  Vk.set(xmin, yk);
  Vl.set(xmin, yl);
  const int Xm = getVerRangeNext(points, yk, yl, xmin);
  if (Xm == kNone) return false;
  int next_x = kNone;
  for (const vPoint& p : points)
    if (p.y() >= yk && p.y() <= yl && p.x() > xmin && p.x() < next_x) next_x = p.x();
  vCheck(Xm == next_x, "vLib/vLibPtr");
  const int ym = smallest(points, INT_MAX, [Xm](const vPoint& p, int& v) {
    v = p.y();
    return p.x() == Xm;
  });
  if (ym == INT_MAX) return false;
  Vm.set(Xm, ym);
  return true;
}

int PTR::getHorRangeNext(const std::vector<vPoint>& points, int xlo, int xhi, int y0) {
  return smallest(points, kNone, [=](const vPoint& p, int& v) {
    v = p.y();
    return p.x() >= xlo && p.x() <= xhi && p.y() > y0;
  });
}

int PTR::getVerRangeNext(const std::vector<vPoint>& points, int ylo, int yhi, int x0) {
  return smallest(points, kNone, [=](const vPoint& p, int& v) {
    v = p.x();
    return p.y() >= ylo && p.y() <= yhi && p.x() > x0;
  });
}

void PTR::F(std::vector<vPoint>& points, int x, int y) {
  const vPoint p(x, y);
  const auto removed = std::remove(points.begin(), points.end(), p);
  if (removed == points.end())
    points.push_back(p);
  else
    points.erase(removed, points.end());
}

}  // namespace vLib
