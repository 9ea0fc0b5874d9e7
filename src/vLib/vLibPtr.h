#pragma once
// Polygon-to-rectangle conversion: cuts a rectilinear polygon into rectangles, one slab at a
// time at its bottom row or left column, toggling the slab corners in the vertex multiset.
#include <vector>

#include "vLib/vLibShape.h"

namespace vLib {

class PTR {
 public:
  static constexpr int kNone = 1073741823;  // "no vertex" of the range searches

  template <class T>
  static bool polygon2Rect(std::vector<vPoint>& points, std::vector<T>& out);

  static bool findLine(std::vector<vPoint> points);
  static bool findPkPlPm(const std::vector<vPoint>& points, vPoint& Pk, vPoint& Pl, vPoint& Pm);
  static bool findVkVlVm(const std::vector<vPoint>& points, vPoint& Vk, vPoint& Vl, vPoint& Vm);
  static int getHorRangeNext(const std::vector<vPoint>& points, int xlo, int xhi, int y0);
  static int getVerRangeNext(const std::vector<vPoint>& points, int ylo, int yhi, int x0);
  static void F(std::vector<vPoint>& points, int x, int y);
};

}  // namespace vLib
