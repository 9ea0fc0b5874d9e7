#pragma once
// Integer layout geometry: points, normalised rectangles, rectilinear shapes.
// All coordinates are 32-bit layout units. "Above" is larger y, "right" is larger x.
#include <vector>

namespace vLib {

class vPoint {
 public:
  vPoint(int x = 0, int y = 0) : m_x(x), m_y(y) {}
  vPoint(const vPoint&) = default;
  vPoint& operator=(const vPoint&) = default;
  void set(int x, int y) { m_x = x; m_y = y; }
  int x() const { return m_x; }
  int y() const { return m_y; }

 private:
  int m_x;
  int m_y;
};

bool operator==(const vPoint& a, const vPoint& b);

// Axis-aligned rectangle, always normalised: x1 <= x2, y1 <= y2.
// - A box of width or height 0 is legal (degenerate) and overlaps nothing.
// - overlaps(b, true) treats boxes as closed (shared edges and corners count),
//   overlaps(b, false) as open (only a positive-area intersection counts).
// - getDrct2Box: 0 above, 1 right, 2 left, 3 below, 4 upper right, 5 upper left,
//   6 lower left, 7 lower right, 8 interiors overlap; boxes that only touch are beside.
// - getDist2Box: min(cap, truncated Euclidean gap of the closed rectangles); 0 when touching.
class vBox {
 public:
  // Corners in any order: (x1, y1) and the opposite corner (x2, y2).
  vBox(int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0) { set(x1, y1, x2, y2); }
  void set(int x1, int y1, int x2, int y2);

  int x1() const { return m_x1; }
  int x2() const { return m_x2; }
  int y1() const { return m_y1; }
  int y2() const { return m_y2; }
  int dx() const { return m_x2 - m_x1; }
  int dy() const { return m_y2 - m_y1; }
  long long getArea() const { return (long long)dx() * dy(); }
  bool isHor() const;  // a square counts as horizontal
  // Width or height 0. Normalised boxes make this the dx() <= 0 || dy() <= 0 test, without
  // the subtraction that overflows for boxes spanning more than half the coordinate range.
  bool isDegenerate() const;

  bool overlaps(const vBox& other, bool touch) const;
  // Writes the componentwise intersection; the result may be empty (x1 > x2 or y1 > y2).
  void intersection(const vBox& other, int& x1, int& y1, int& x2, int& y2) const;
  int getDrct2Box(const vBox& other) const;
  int getDist2Box(const vBox& other, int cap) const;

 protected:
  int m_x1, m_x2, m_y1, m_y2;
};

int box2BoxDirection(const vBox& a, const vBox& b);
int box2BoxDist(const vBox& a, const vBox& b, int cap);

// Base of a wire: a bounding box and the outline vertices in reading order.
class vShape {
 public:
  vShape(int x1, int y1, int x2, int y2);
  vShape(const vShape&) = delete;
  vShape& operator=(const vShape&) = delete;

  int x1() const { return m_bbox.x1(); }
  int x2() const { return m_bbox.x2(); }
  int y1() const { return m_bbox.y1(); }
  int y2() const { return m_bbox.y2(); }
  int dx() const { return m_bbox.dx(); }
  int dy() const { return m_bbox.dy(); }
  const vBox& bbox() const { return m_bbox; }

  void setPoints(const std::vector<vPoint>& points);  // appends

  vBox m_bbox;
  std::vector<vPoint> m_vpoints;
};

// The rectangle record handed to the R-tree: min corner, then max corner, stored unchanged.
struct RtreeRect {
  RtreeRect(int xmin, int ymin, int xmax, int ymax) : min{xmin, ymin}, max{xmax, ymax} {}
  int min[2];
  int max[2];
};

}  // namespace vLib
