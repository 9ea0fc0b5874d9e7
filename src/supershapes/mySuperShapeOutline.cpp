#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include <boost/polygon/polygon.hpp>

#include "layout/myShape.h"
#include "layout/mySuperShape.h"
#include "geometry/vLibCheck.h"

namespace bp = boost::polygon;

int shapeEdge::getLength() const { return std::abs(m_connector.first - m_connector.second); }

namespace {

// The closed outline of one rectangle as the merge below yields it for a lone rectangle: lower
// right, lower left, upper left, upper right, and the first corner again. A rectangle without
// area covers no region and gets no outline.
void appendRectangleOutline(const myBox& r, std::vector<vLib::vPoint>& points) {
  if (r.isDegenerate()) return;
  points.reserve(points.size() + 5);
  points.emplace_back(r.x2(), r.y1());
  points.emplace_back(r.x1(), r.y1());
  points.emplace_back(r.x1(), r.y2());
  points.emplace_back(r.x2(), r.y2());
  points.emplace_back(r.x2(), r.y1());
}

}  // namespace

void mySuperShape::setPoints() {
  // Most super-shapes are a single piece: their outline needs no merge.
  if (m_boxes.size() == 1) {
    appendRectangleOutline(*m_boxes.front(), m_vpoints);
    return;
  }
  // All pieces carry the same property, so the region under {0} is their union.
  bp::property_merge_90<int, int> merger;
  for (const myBox* piece : m_boxes) {
    merger.insert(bp::rectangle_data<int>(piece->x1(), piece->y1(), piece->x2(), piece->y2()), 0);
  }
  std::map<std::set<int>, bp::polygon_90_set_data<int>> merged;
  merger.merge(merged);

  const auto region = merged.find(std::set<int>{0});
  if (region == merged.end()) return;
  // Getting plain polygons (no hole type) fractures holes: each hole is joined to the outer
  // boundary by a cut, whose two sides become outline edges.
  std::vector<bp::polygon_data<int>> polygons;
  region->second.get(polygons);
  if (polygons.empty()) return;

  const bp::polygon_data<int>& outline = polygons.front();
  m_vpoints.reserve(m_vpoints.size() + outline.size() + 1);
  for (const auto& corner : outline) m_vpoints.emplace_back(bp::x(corner), bp::y(corner));
  m_vpoints.push_back(m_vpoints.front());
}

shapeEdge mySuperShape::edge(std::size_t i) const {
  vCheck(i + 1 < m_vpoints.size(), "mySuperShape");
  const vLib::vPoint& p = m_vpoints[i];
  const vLib::vPoint& q = m_vpoints[i + 1];
  shapeEdge edge;
  edge.m_bAlignmentX = p.y() == q.y();
  if (edge.m_bAlignmentX) {
    edge.m_position = p.y();
    edge.m_connector = {p.x(), q.x()};
  } else {
    edge.m_position = p.x();
    edge.m_connector = {p.y(), q.y()};
  }
  return edge;
}

// A negative index turns into a huge one here, so the check rejects it too.
int mySuperShape::getPointX(int index) const {
  const std::size_t id = static_cast<std::size_t>(index);
  vCheck(id < m_vpoints.size(), "mySuperShape");
  return m_vpoints[id].x();
}

int mySuperShape::getPointY(int index) const {
  const std::size_t id = static_cast<std::size_t>(index);
  vCheck(id < m_vpoints.size(), "mySuperShape");
  return m_vpoints[id].y();
}
