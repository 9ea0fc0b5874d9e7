/*
 * updateBound recomputes the candidate's bounding box from its rectangles.
 */
#include "endcuts/Endcut.h"

#include <algorithm>
#include <climits>

#include "geometry/vLibShape.h"

void Endcut::updateBound() {
  // With no boxes, the bounds stay inverted, at INT_MAX and INT_MIN.
  m_x1 = INT_MAX;
  m_y1 = INT_MAX;
  m_x2 = INT_MIN;
  m_y2 = INT_MIN;
  for (const vLib::vBox& box : m_boxes) {
    m_x1 = std::min(m_x1, box.x1());
    m_y1 = std::min(m_y1, box.y1());
    m_x2 = std::max(m_x2, box.x2());
    m_y2 = std::max(m_y2, box.y2());
  }
}
