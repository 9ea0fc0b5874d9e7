#pragma once
// A node of a decomposition graph: pieces of one wire between stitches, and its outline.
#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/vLibFlatSet.h"
#include "geometry/vLibShape.h"

class myBox;
class myShape;

// One axis-parallel edge of a super-shape outline.
class shapeEdge {
 public:
  std::pair<int, int> getEdgeConnector() const { return m_connector; }
  bool getAlignmentX() const { return m_bAlignmentX; }
  int getEdgePosition() const { return m_position; }
  int getLength() const;

  std::pair<int, int> m_connector{0, 0};  // varying coordinate at the two vertices, in outline order
  int m_position = 0;                     // the constant coordinate
  bool m_bAlignmentX = false;             // true for a horizontal edge
};

class mySuperShape {
 public:
  mySuperShape() = default;
  mySuperShape(const mySuperShape&) = delete;
  mySuperShape& operator=(const mySuperShape&) = delete;

  void setDgId(int id) { m_dgId = id; }
  int getDgId() const { return m_dgId; }
  void setUniqueId(int id) { m_uniqueId = id; }
  int getUniqueId() const { return m_uniqueId; }
  int getMultiColorFinal() const { return m_multiColorFinal; }
  int getMultiColor() const { return getMultiColorFinal(); }
  void setMultiColorFinal(int color);

  // Bounds of m_boxes, cached on first use; -1 without boxes.
  int x1();
  int x2();
  int y1();
  int y2();
  int dx() { return x2() - x1(); }
  int dy() { return y2() - y1(); }
  void calculateBoundary();

  void setPoints();
  int getPointX(int id) const;
  int getPointY(int id) const;
  // The edges of the closed outline, made from its points when asked for rather than kept: edge i
  // joins points i and i + 1.
  std::size_t edgeCount() const { return m_vpoints.empty() ? 0 : m_vpoints.size() - 1; }
  shapeEdge edge(std::size_t i) const;

  std::vector<myBox*> m_boxes;
  vLib::vFlatSet<mySuperShape*> m_conflictSushapes;
  vLib::vFlatSet<mySuperShape*> m_touchSushapes;
  std::vector<vLib::vPoint> m_vpoints;  // closed outline: first vertex repeated at the end; while end-cut candidates are generated
  // The wire whose pieces these are (a super-shape never spans two); null until related.
  myShape* m_wire = nullptr;
  int m_dgId = -1;
  int m_uniqueId = -1;
  int m_multiColorFinal = -1;  // INIT_COLOR
  int m_x1 = -1, m_x2 = -1, m_y1 = -1, m_y2 = -1;
};
