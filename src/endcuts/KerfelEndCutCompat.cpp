#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "run/Kerfel.h"
#include "run/global.h"
#include "layout/myShape.h"
#include "geometry/vLibCheck.h"

namespace {

constexpr int kNoDistanceCap = 12345678;

// Candidates closer than this are judged. It is the square of the spacing rule, compared with a
// plain distance; widened so that a large spacing cannot overflow it.
long long judgedDistance(const RunRules& rules) { return (long long)rules.minDpDist * rules.minDpDist; }

// The first pair of rectangles, one of each end-cut, at the least distance between them; the
// distance is INT_MAX and the pair null when either end-cut has no rectangle.
struct NearestRectangles {
  const vLib::vBox* a = nullptr;
  const vLib::vBox* b = nullptr;
  int distance = INT_MAX;
};

NearestRectangles nearestRectangles(Endcut& a, Endcut& b) {
  NearestRectangles nearest;
  for (auto ia = a.getBoxIterBegin(); ia != a.getBoxIterEnd(); ++ia) {
    for (auto ib = b.getBoxIterBegin(); ib != b.getBoxIterEnd(); ++ib) {
      const int distance = vLib::box2BoxDist(*ia, *ib, kNoDistanceCap);
      if (distance < nearest.distance) nearest = {&*ia, &*ib, distance};
    }
  }
  return nearest;
}

}  // namespace

void Kerfel::genEndCutsRelationships() {
  const PieceIndexScope pieceIndex(*this);
  const int margin = 2 * m_rules.minDpDist;
  // Local ids, in the order they are found. A deque grows without the copy and the spare room of a
  // vector: on large components the pairs and their laid-out lists are the end-cut stage's peak.
  std::deque<std::pair<int, int>> excludedPairs;
  m_endCutExclusions.assign(m_endCuts.size(), {});
  for (std::size_t c = 0; c < m_endCuts.size(); ++c) {
    excludedPairs.clear();
    for (Endcut* cut : m_endCuts[c]) {
      cut->updateBound();
      // The compatibility tests search the pieces, not this tree: its result stays valid.
      const std::vector<Endcut*>& hits =
          m_endCutTree.search(cut->x1() - margin, cut->y1() - margin, cut->x2() + margin, cut->y2() + margin);
      for (Endcut* other : hits) {
        // Each unordered pair of one component is judged once, from its lower unique id.
        if (other->getCompId() != cut->getCompId() || other->getUnqId() <= cut->getUnqId()) continue;
        if (!mayStandTogether(cut, other)) excludedPairs.emplace_back(cut->getLocalId(), other->getLocalId());
      }
    }
    // Each pair enters both lists, the first's before the second's.
    const auto forEachEntry = [&excludedPairs](auto add) {
      for (const auto& [first, second] : excludedPairs) {
        add(first, second);
        add(second, first);
      }
    };
    layOutExclusions(m_endCuts[c], forEachEntry, m_endCutExclusions[c]);
  }
}

// Within the judged distance, the first nearest pair of rectangles decides.
bool Kerfel::mayStandTogether(Endcut* a, Endcut* b) {
  const NearestRectangles nearest = nearestRectangles(*a, *b);
  return nearest.distance >= judgedDistance(m_rules) || isCmpt(*nearest.a, *nearest.b);
}

bool Kerfel::isCmpt(const vLib::vBox& a, const vLib::vBox& b) {
  const int direction = vLib::box2BoxDirection(a, b);
  if (direction == 8) return true;
  if (direction <= 3) return isCmpt_E2E(a, b);
  // Diagonal: compatible when one of the two corner regions that join them is free.
  if (direction == 4 || direction == 6) {
    const vLib::vBox& lowerLeft = direction == 4 ? a : b;
    const vLib::vBox& upperRight = direction == 4 ? b : a;
    return isEndCutOK(lowerLeft.x2(), lowerLeft.y1(), upperRight.x2(), upperRight.y1()) ||
           isEndCutOK(lowerLeft.x1(), lowerLeft.y2(), upperRight.x1(), upperRight.y2());
  }
  const vLib::vBox& lowerRight = direction == 5 ? a : b;
  const vLib::vBox& upperLeft = direction == 5 ? b : a;
  return isEndCutOK(upperLeft.x1(), lowerRight.y1(), lowerRight.x1(), upperLeft.y1()) ||
         isEndCutOK(upperLeft.x2(), lowerRight.y2(), lowerRight.x2(), upperLeft.y2());
}

// A positive area means the gap rectangle exists and has already passed the free-space test.
bool Kerfel::isCmpt_E2E(const vLib::vBox& a, const vLib::vBox& b) {
  int xl, yl, xh, yh;
  return genEndCut_E2E(a, b, xl, yl, xh, yh) >= 0;
}

long long Kerfel::genEndCut_E2E(const vLib::vBox& a, const vLib::vBox& b, int& xl, int& yl, int& xh, int& yh) {
  xl = yl = xh = yh = -1;
  const int direction = vLib::box2BoxDirection(a, b);
  if (direction == 8) return 0;
  if (direction > 3) return -1;

  if (direction == 0 || direction == 3) {
    yl = direction == 0 ? a.y2() : b.y2();
    yh = direction == 0 ? b.y1() : a.y1();
    xl = std::max(a.x1(), b.x1());
    xh = std::min(a.x2(), b.x2());
    if (xh - xl < m_rules.minEcWidth) return -1;
  } else {
    xl = direction == 1 ? a.x2() : b.x2();
    xh = direction == 1 ? b.x1() : a.x1();
    yl = std::max(a.y1(), b.y1());
    yh = std::min(a.y2(), b.y2());
    if (yh - yl < m_rules.minEcWidth) return -1;
  }
  if (!isEndCutOK(xl, yl, xh, yh)) return -1;

  const long long area = (long long)(xh - xl) * (yh - yl);
  vCheck(area >= 0, "Kerfel");
  return area;
}
