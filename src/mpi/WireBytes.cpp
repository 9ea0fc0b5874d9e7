/*
 * Writes a wire as three int32 vectors and reads them back in the same order into a new shape. The
 * vectors are its bounding box, its vertices as x, y pairs, and its real boxes as four coordinates
 * each. The wire id is not carried.
 */
#include "mpi/WireBytes.h"

#include <cstdint>
#include <vector>

void packWire(ByteWriter& out, const myShape& wire) {
  out.put(std::vector<std::int32_t>{wire.x1(), wire.y1(), wire.x2(), wire.y2()});
  std::vector<std::int32_t> points;
  for (const vLib::vPoint& point : wire.m_vpoints) points.insert(points.end(), {point.x(), point.y()});
  out.put(points);
  std::vector<std::int32_t> boxes;
  for (const myBox* box : wire.m_realBoxes) boxes.insert(boxes.end(), {box->x1(), box->y1(), box->x2(), box->y2()});
  out.put(boxes);
}

std::unique_ptr<myShape> unpackWire(ByteReader& in) {
  const std::vector<std::int32_t> box = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> points = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> boxes = in.getVector<std::int32_t>();
  auto wire = std::make_unique<myShape>(box.at(0), box.at(1), box.at(2), box.at(3));
  std::vector<vLib::vPoint> vertices;
  // Only whole pairs are taken: three vertices give six values and come back as three points.
  for (std::size_t k = 0; k + 1 < points.size(); k += 2) vertices.emplace_back(points[k], points[k + 1]);
  wire->setPoints(vertices);
  std::vector<myBox> rectangles;
  // Likewise, only whole groups of four values become boxes, and any leftover values are ignored.
  for (std::size_t k = 0; k + 3 < boxes.size(); k += 4) rectangles.emplace_back(boxes[k], boxes[k + 1], boxes[k + 2], boxes[k + 3]);
  wire->setRealBoxes(rectangles);
  return wire;
}
