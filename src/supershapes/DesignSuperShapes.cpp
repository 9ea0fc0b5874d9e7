// Super-shape construction: the pieces of every needed wire are grouped into super-shapes,
// the nodes of one decomposition graph per sub-component of a layout-graph component.
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "run/Design.h"
#include "run/global.h"
#include "geometry/vLibCheck.h"
#include "geometry/vLibComponents.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// Component number of each of `count` vertices joined by `edges`, components numbered by their
// lowest vertex; returns the count. Without edges every vertex is a component of its own.
int componentsOf(std::size_t count, const Edges& edges, std::vector<int>& component) {
  if (edges.empty()) {
    component.resize(count);
    std::iota(component.begin(), component.end(), 0);
    return (int)count;
  }
  vLib::vComponents components(count);
  for (const auto& [a, b] : edges) components.join(a, b);
  return components.label(component);
}

bool isThin(const myBox* box, int threshold) { return box->dx() < threshold || box->dy() < threshold; }

// The numbered (piece) boxes among the conflicting boxes of a box, sorted without duplicates,
// into ids.
void numberedConflicts(const myBox* box, std::vector<int>& ids) {
  ids.clear();
  for (const myBox* other : box->m_conflictBoxes) {
    if (other->getLgId() >= 0) ids.push_back(other->getLgId());
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The numbered conflicts of the two pieces of a stitch test, kept from test to test: there is
// one test for every pair of touching pieces.
thread_local std::vector<int> seenByA, seenByB;

// Two sorted lists have a member in common.
bool shareAny(const std::vector<int>& a, const std::vector<int>& b) {
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
    if (*i == *j) return true;
    if (*i < *j) ++i;
    else ++j;
  }
  return false;
}

bool isSideDirection(int direction) { return direction == 1 || direction == 2; }

}  // namespace

void Design::generateDGs() {
  releaseDGs();
  for (const WireList& lg : m_LGs) {
    const int count = generateLGCmpID(lg);
    // Each sub-component is handed only its own wires (in component order), so the work stays
    // linear however many sub-components a component falls into.
    std::vector<WireList> subComponents(count);
    for (myShape* wire : lg) {
      if (wire->getNeedInDG() && wire->getTmpId() >= 0 && wire->getTmpId() < count)
        subComponents[wire->getTmpId()].push_back(wire);
    }
    for (int j = 0; j < count; ++j) {
      m_DGs.emplace_back();
      generateDGs(subComponents[j], m_DGs.back(), j, false);
    }
  }
  relationDGs(m_DGs);
}

int Design::generateLGCmpID(WireList wires) {
  WireList needed;
  for (myShape* wire : wires) {
    if (!wire->getNeedInDG()) continue;
    wire->setTmpId((int)needed.size());
    needed.push_back(wire);
  }
  if (needed.size() <= 1) return (int)needed.size();
  if (m_simLg <= 0) {
    for (myShape* wire : needed) wire->setTmpId(0);
    return 1;
  }

  vLib::vComponents components(needed.size());
  for (myShape* wire : needed) {
    for (myShape* neighbour : wire->m_conflictShapes) {
      if (neighbour->getTmpId() >= 0) components.join(wire->getTmpId(), neighbour->getTmpId());
    }
  }
  std::vector<int> component;
  const int count = components.label(component);
  for (size_t i = 0; i < needed.size(); ++i) needed[i]->setTmpId(component[i]);
  return count;
}

void Design::generateDGs(WireList wires, DGraph& component, int subComponent, bool noStitch) {
  DGraph superShapes;
  for (myShape* wire : wires) {
    if (!wire->getNeedInDG()) continue;
    if (subComponent >= 0 && wire->getTmpId() != subComponent) continue;
    shape2Sushape(wire, superShapes, noStitch);
    component.insert(component.end(), superShapes.begin(), superShapes.end());
  }
}

void Design::shape2Sushape(myShape* wire, DGraph& superShapes, bool noStitch) {
  superShapes.clear();
  const std::vector<myBox*>& pieces = wire->m_myBoxes;
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i]->setTmpId((int)i);

  // Touching pieces stay joined unless a stitch is admissible in both orders; the pair is
  // visited from each side, so one refusal joins them.
  Edges joined;
  for (myBox* a : pieces) {
    for (myBox* b : a->m_touchBoxes) {
      if (b->getTmpId() < 0) continue;
      const bool stitch = !noStitch && canIntroStitch(a, b);
      if (!stitch) joined.emplace_back(a->getTmpId(), b->getTmpId());
    }
  }

  std::vector<int> component;
  const int count = componentsOf(pieces.size(), joined, component);
  for (int c = 0; c < count; ++c) {
    mySuperShape* superShape = makeSuperShape();
    superShape->setUniqueId(m_nextSuperShapeId++);
    superShapes.push_back(superShape);
  }
  for (size_t i = 0; i < pieces.size(); ++i) superShapes[component[i]]->m_boxes.push_back(pieces[i]);
}

bool Design::canIntroStitch(myBox* a, myBox* b) {
  if (!m_bUseStitch) return false;
  // A long box is never cut from a neighbour at its side.
  if ((isLongEnough(a) || isLongEnough(b)) && isSideDirection(vLib::box2BoxDirection(*a, *b))) return false;
  if (m_rules.numColors == 2 || m_bDplStitch) return canIntroStitch_DPL(a, b);
  return canIntroStitch_TPL(a, b);
}

bool Design::canIntroStitch_TPL(myBox* a, myBox* b) {
  if (a->m_conflictBoxes.empty() && b->m_conflictBoxes.empty()) return false;

  const int thin = m_rules.minDpDist / (m_rules.numColors + 2);
  if (isThin(a, thin) && bIsBoundSlice(a, b)) return false;
  if (isThin(b, thin) && bIsBoundSlice(b, a)) return false;

  if (bShareDiffDirtNeighbor(a, b)) return false;

  numberedConflicts(a, seenByA);
  numberedConflicts(b, seenByB);
  // An end piece that sees no other piece has nothing to be separated from.
  if (a->m_touchBoxes.size() <= 1 && seenByA.empty()) return false;
  if (b->m_touchBoxes.size() <= 1 && seenByB.empty()) return false;

  return seenByA != seenByB;
}

bool Design::canIntroStitch_DPL(myBox* a, myBox* b) {
  if (a->m_conflictBoxes.empty() && b->m_conflictBoxes.empty()) return false;

  const int thin = m_rules.minDpDist / (2 * m_rules.numColors);
  if (isThin(a, thin) || isThin(b, thin)) return false;

  numberedConflicts(a, seenByA);
  numberedConflicts(b, seenByB);
  if (shareAny(seenByA, seenByB)) return false;

  myShape* pmyshape1 = a->getMyShape();
  myBox* pmybox2 = b;
  vCheck(pmyshape1 != __null, "Design");
  vCheck(pmyshape1 == pmybox2->getMyShape(), "Design");

  // Both sides close to the same rectangle of one neighbour wire would take the same mask anyway.
  for (myShape* neighbour : pmyshape1->m_conflictShapes) {
    for (myBox* real : neighbour->m_realBoxes) {
      if (bIsConflict(a, real, m_rules.minDpDist) && bIsConflict(b, real, m_rules.minDpDist)) return false;
    }
  }
  return true;
}

bool Design::bIsBoundSlice(myBox* box, myBox* adjacent) {
  const int direction = vLib::box2BoxDirection(*box, *adjacent);
  if (direction > 3) return false;

  const bool horizontalJoint = isSideDirection(direction);
  const int lowX = std::min(box->x1(), adjacent->x1());
  const int highX = std::max(box->x2(), adjacent->x2());
  const int lowY = std::min(box->y1(), adjacent->y1());
  const int highY = std::max(box->y2(), adjacent->y2());
  for (const myBox* other : box->m_touchBoxes) {
    if (other == adjacent) continue;
    const bool covers = horizontalJoint ? other->y1() <= lowY && other->y2() >= highY
                                        : other->x1() <= lowX && other->x2() >= highX;
    if (covers) return false;
  }
  return true;
}

bool Design::bShareDiffDirtNeighbor(myBox* box, myBox* touching) {
  const int direction = vLib::box2BoxDirection(*box, *touching);
  for (const myBox* p : box->m_touchBoxes) {
    if (p->getLgId() == touching->getLgId()) continue;
    for (const myBox* q : touching->m_touchBoxes) {
      if (q->getLgId() == p->getLgId() && vLib::box2BoxDirection(*box, *q) != direction) return true;
    }
  }
  return false;
}

bool Design::bIsConflict(const myBox* a, const myBox* b, int limit) const {
  return vLib::box2BoxDist(*a, *b, 2 * m_rules.minDpDist) < limit;
}
