// Masks for the wires the simplification set aside, given once every component is solved. The
// wires are restored in the reverse of their removal order, so each one meets at most the
// neighbours it had left when it was removed: fewer than three, which three colours could always
// avoid. A wire takes one of the two line masks, the one its coloured neighbours use least (the
// lower one on a tie); a neighbour on the same mask then stays in conflict with it, since no
// end-cut candidate exists for a wire without a super-shape.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <stack>
#include <vector>

#include "geometry/vLibShape.h"
#include "layout/myShape.h"
#include "layout/mySuperShape.h"
#include "run/Kerfel_Orvane13.h"
#include "run/global.h"

namespace {

constexpr int kLineMasks = 2;

// A neighbour that has its mask: a super-shape, or a set-aside wire restored earlier.
struct ColouredNeighbour {
  int mask;
  const std::vector<myBox*>* boxes;  // the pieces of a super-shape, the real boxes of a wire
};

// The neighbours of a set-aside wire that already have a mask: the super-shapes whose pieces lie
// closer than the spacing to one of its real boxes (by unique id), then the set-aside wires it
// conflicts with (by wire id).
std::vector<ColouredNeighbour> colouredNeighbours(const myShape& wire, const std::vector<int>& wireMasks) {
  std::map<int, const mySuperShape*> superShapes;
  for (const myBox* box : wire.m_realBoxes) {
    for (const myBox* other : box->m_conflictBoxes) {
      if (other->m_superShape != nullptr) superShapes.emplace(other->m_superShape->getUniqueId(), other->m_superShape);
    }
  }
  std::map<int, const myShape*> wires;
  for (const myShape* other : wire.m_conflictShapes) {
    if (wireMasks[other->getWireId()] >= 0) wires.emplace(other->getWireId(), other);
  }
  std::vector<ColouredNeighbour> neighbours;
  for (const auto& [id, superShape] : superShapes) {
    neighbours.push_back({superShape->getMultiColorFinal(), &superShape->m_boxes});
  }
  for (const auto& [id, other] : wires) neighbours.push_back({wireMasks[id], &other->m_realBoxes});
  return neighbours;
}

// The line mask fewest neighbours have; the lower one of equals.
int leastUsedMask(const std::vector<ColouredNeighbour>& neighbours) {
  std::array<int, kLineMasks> users{};
  for (const ColouredNeighbour& n : neighbours) {
    if (n.mask >= 0 && n.mask < kLineMasks) ++users[n.mask];
  }
  return (int)(std::min_element(users.begin(), users.end()) - users.begin());
}

// The closest two boxes of the two lists, the first of equally close ones in list order.
std::pair<const myBox*, const myBox*> closestBoxes(const std::vector<myBox*>& a, const std::vector<myBox*>& b) {
  std::pair<const myBox*, const myBox*> closest{nullptr, nullptr};
  int best = INT_MAX;
  for (const myBox* p : a) {
    for (const myBox* q : b) {
      const int d = vLib::box2BoxDist(*p, *q, INT_MAX);
      if (closest.first == nullptr || d < best) {
        best = d;
        closest = {p, q};
      }
    }
  }
  return closest;
}

}  // namespace

void Kerfel_Orvane13::completeSetAsideWires() {
  m_setAsideMasks.assign(m_Metals.size(), INIT_COLOR);
  m_completionConflicts.clear();
  // The removal order of every component, one after the other: taken from the top, each
  // component's wires come back in its own stack order.
  std::stack<int> restoreOrder = m_removedStack;
  std::vector<int> order;
  for (; !restoreOrder.empty(); restoreOrder.pop()) order.push_back(restoreOrder.top());
  // Wires that have no super-shape without being set aside (a polygon that gave no rectangles
  // with the simplification off) have no neighbours; they come last.
  for (const myShape* wire : m_Metals) {
    if (wire->getNeedInDG() && wire->m_sushapes.empty()) order.push_back(wire->getWireId());
  }
  for (const int id : order) {
    const myShape& wire = *m_Metals[id];
    const std::vector<ColouredNeighbour> neighbours = colouredNeighbours(wire, m_setAsideMasks);
    const int mask = leastUsedMask(neighbours);
    m_setAsideMasks[id] = mask;
    for (const ColouredNeighbour& n : neighbours) {
      if (n.mask == mask) m_completionConflicts.push_back(closestBoxes(wire.m_realBoxes, *n.boxes));
    }
  }
}
