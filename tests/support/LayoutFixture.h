#pragma once
// A run state filled by hand, as the reader would leave it: wires made of given real boxes,
// numbered in order, indexed in the wire tree, and widening the layout bounding box.
#include <algorithm>
#include <climits>
#include <vector>

#include "run/Kerfel_Orvane13.h"

// The bounding box of boxes, as the reader computes it for a wire; (0, 0, 0, 0) for none.
inline vLib::vBox boundingBoxOf(const std::vector<myBox>& boxes) {
  if (boxes.empty()) return vLib::vBox(0, 0, 0, 0);
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  for (const myBox& b : boxes) {
    x1 = std::min(x1, b.x1());
    y1 = std::min(y1, b.y1());
    x2 = std::max(x2, b.x2());
    y2 = std::max(y2, b.y2());
  }
  return vLib::vBox(x1, y1, x2, y2);
}

struct TestLayout {
  myShape* addWire(const std::vector<myBox>& boxes) {
    const vLib::vBox bounds = boundingBoxOf(boxes);
    const int x1 = bounds.x1(), y1 = bounds.y1(), x2 = bounds.x2(), y2 = bounds.y2();
    myShape* wire = new myShape(x1, y1, x2, y2);
    wire->setRealBoxes(boxes);
    wire->setWireId((int)design.m_Metals.size());
    design.m_Metals.push_back(wire);
    design.m_metalTree.insert(wire);
    design.m_minX = std::min(design.m_minX, x1);
    design.m_minY = std::min(design.m_minY, y1);
    design.m_maxX = std::max(design.m_maxX, x2);
    design.m_maxY = std::max(design.m_maxY, y2);
    return wire;
  }

  Kerfel_Orvane13 design;
};
