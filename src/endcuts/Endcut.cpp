#include "endcuts/Endcut.h"

#include <algorithm>
#include <climits>

#include "geometry/vLibShape.h"

namespace {
constexpr int kNoDistanceCap = 12345678;
}

void Endcut::updateBound() {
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

int Endcut::getDist(Endcut* other) const {
  int best = INT_MAX;
  for (const vLib::vBox& mine : m_boxes) {
    for (const vLib::vBox& theirs : other->m_boxes) {
      best = std::min(best, vLib::box2BoxDist(mine, theirs, kNoDistanceCap));
    }
  }
  return best;
}
