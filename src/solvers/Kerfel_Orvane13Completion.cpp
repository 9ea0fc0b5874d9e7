// Masks for the wires the simplification set aside, given once every component is solved. The
// wires are restored in the reverse of their removal order, so each one meets at most the
// neighbours it had left when it was removed: fewer than three, which three colours could always
// avoid. Here there are two line masks, and end-cuts play the third: a wire takes the mask that
// leaves the fewest conflicts with its coloured neighbours, where an end-cut between the wire
// and a neighbour on the same mask resolves their conflict. Its end-cuts are found as those of a
// conflict pair of super-shapes are, between the two outlines, and are placed only where no wire
// of any kind reaches into them and they stand with every end-cut placed before, as two placed
// candidates of a model must.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <stack>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/vLibRTree.h"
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
  mySuperShape* outline;             // its outline edges, where end-cuts are looked for; may be null
};

// What restoring a wire on one mask gives: the end-cuts it places, and the neighbours on that
// mask that no end-cut separates from it.
struct MaskChoice {
  int mask = 0;
  std::vector<std::unique_ptr<Endcut>> cuts;
  std::vector<const ColouredNeighbour*> conflicts;
};

// Fewer conflicts first, then fewer end-cuts, then the lower mask.
bool isBetter(const MaskChoice& a, const MaskChoice& b) {
  return std::make_tuple(a.conflicts.size(), a.cuts.size(), a.mask) <
         std::make_tuple(b.conflicts.size(), b.cuts.size(), b.mask);
}

// The outline of a set-aside wire, made as a super-shape's outline is made from its pieces, so
// that the end-cut search reads it like any other; null for a wire without an outline.
std::unique_ptr<mySuperShape> outlineOf(const myShape& wire) {
  auto outline = std::make_unique<mySuperShape>();
  outline->m_boxes = wire.m_realBoxes;
  outline->setPoints();
  if (outline->m_vpoints.empty()) return nullptr;
  return outline;
}

bool overlapWithArea(Endcut& a, Endcut& b) {
  for (auto p = a.getBoxIterBegin(); p != a.getBoxIterEnd(); ++p) {
    for (auto q = b.getBoxIterBegin(); q != b.getBoxIterEnd(); ++q) {
      if (p->overlaps(*q, false)) return true;
    }
  }
  return false;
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

// Restores the set-aside wires one at a time into the run's completion results.
class Completion {
 public:
  explicit Completion(Kerfel_Orvane13& run) : m_run(run), m_outlines(run.m_Metals.size()) {}

  void restore(int wireId) {
    const myShape& wire = *m_run.m_Metals[wireId];
    m_outlines[wireId] = outlineOf(wire);
    const std::vector<ColouredNeighbour> neighbours = colouredNeighbours(wire);
    MaskChoice best = restoreOn(0, m_outlines[wireId].get(), neighbours);
    for (int mask = 1; mask < kLineMasks; ++mask) {
      MaskChoice choice = restoreOn(mask, m_outlines[wireId].get(), neighbours);
      if (isBetter(choice, best)) best = std::move(choice);
    }
    m_run.m_setAsideMasks[wireId] = best.mask;
    for (const ColouredNeighbour* n : best.conflicts) {
      m_run.m_completionConflicts.push_back(closestBoxes(wire.m_realBoxes, *n->boxes));
    }
    for (std::unique_ptr<Endcut>& cut : best.cuts) {
      m_placedCuts.insert(cut.get());
      m_run.m_completionCuts.push_back(std::move(cut));
    }
  }

 private:
  // The neighbours of a set-aside wire that already have a mask: the super-shapes whose pieces
  // lie closer than the spacing to one of its real boxes (by unique id), then the set-aside wires
  // it conflicts with that are restored (by wire id).
  std::vector<ColouredNeighbour> colouredNeighbours(const myShape& wire) const {
    std::map<int, mySuperShape*> superShapes;
    for (const myBox* box : wire.m_realBoxes) {
      for (const myBox* other : box->m_conflictBoxes) {
        if (other->m_superShape != nullptr) superShapes.emplace(other->m_superShape->getUniqueId(), other->m_superShape);
      }
    }
    std::map<int, const myShape*> wires;
    for (const myShape* other : wire.m_conflictShapes) {
      if (m_run.m_setAsideMasks[other->getWireId()] >= 0) wires.emplace(other->getWireId(), other);
    }
    std::vector<ColouredNeighbour> neighbours;
    for (const auto& [id, superShape] : superShapes) {
      neighbours.push_back({superShape->getMultiColorFinal(), &superShape->m_boxes, superShape});
    }
    for (const auto& [id, other] : wires) {
      neighbours.push_back({m_run.m_setAsideMasks[id], &other->m_realBoxes, m_outlines[id].get()});
    }
    return neighbours;
  }

  // The wire on `mask`: an end-cut to every neighbour on that mask where one can be placed (in
  // neighbour order, each standing with those chosen before it), a conflict with every other.
  MaskChoice restoreOn(int mask, mySuperShape* outline, const std::vector<ColouredNeighbour>& neighbours) {
    MaskChoice choice;
    choice.mask = mask;
    for (const ColouredNeighbour& n : neighbours) {
      if (n.mask != mask) continue;
      std::unique_ptr<Endcut> cut = outline && n.outline ? placeableCut(outline, n.outline, choice.cuts) : nullptr;
      if (cut) {
        choice.cuts.push_back(std::move(cut));
      } else {
        choice.conflicts.push_back(&n);
      }
    }
    return choice;
  }

  // The end-cut between the two outlines, if it leaves every wire whole and stands with every
  // end-cut placed so far and with those of `chosen`; null otherwise.
  std::unique_ptr<Endcut> placeableCut(mySuperShape* wire, mySuperShape* neighbour,
                                       const std::vector<std::unique_ptr<Endcut>>& chosen) {
    const std::vector<vLib::vBox> boxes = m_run.endCutBetween(wire, neighbour, &Kerfel::isFreeOfEveryWire);
    if (boxes.empty()) return nullptr;
    auto cut = std::make_unique<Endcut>();
    for (const vLib::vBox& box : boxes) cut->addBox(box);
    cut->updateBound();
    for (Endcut* other : placedCutsNear(*cut)) {
      if (!standTogether(*cut, *other)) return nullptr;
    }
    for (const std::unique_ptr<Endcut>& other : chosen) {
      if (!standTogether(*cut, *other)) return nullptr;
    }
    return cut;
  }

  // Placed end-cuts, the solver's and the completion's, whose bounds lie within the window in
  // which candidates of a component are judged against each other.
  std::vector<Endcut*> placedCutsNear(const Endcut& cut) {
    const int margin = 2 * m_run.m_rules.minDpDist;
    const int x1 = cut.x1() - margin, y1 = cut.y1() - margin, x2 = cut.x2() + margin, y2 = cut.y2() + margin;
    std::vector<Endcut*> near;
    for (Endcut* other : m_run.m_endCutTree.search(x1, y1, x2, y2)) {
      if (other->getUse()) near.push_back(other);
    }
    const std::vector<Endcut*>& completion = m_placedCuts.search(x1, y1, x2, y2);
    near.insert(near.end(), completion.begin(), completion.end());
    return near;
  }

  // Two placed end-cuts must not overlap and must be compatible as two candidates of a model.
  bool standTogether(Endcut& a, Endcut& b) { return !overlapWithArea(a, b) && m_run.mayStandTogether(&a, &b); }

  Kerfel_Orvane13& m_run;
  std::vector<std::unique_ptr<mySuperShape>> m_outlines;  // of the restored wires, by wire id
  vLib::vLibRTree<Endcut> m_placedCuts;                   // the completion's end-cuts
};

}  // namespace

void Kerfel_Orvane13::completeSetAsideWires() {
  m_setAsideMasks.assign(m_Metals.size(), INIT_COLOR);
  m_completionConflicts.clear();
  m_completionCuts.clear();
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
  Completion completion(*this);
  for (const int id : order) completion.restore(id);
}
