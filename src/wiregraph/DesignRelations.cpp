#include <algorithm>
#include <utility>
#include <vector>

#include "run/Design.h"
#include "run/global.h"
#include "geometry/vLibBoxGrid.h"
#include "geometry/vLibCheck.h"
#include "geometry/vLibComponents.h"

namespace {

bool hasArea(const myBox* box) { return box->dx() >= 1 && box->dy() >= 1; }

// Wires with at least this many rectangles (rails with pins, large merged shapes) get a grid of
// them, so that relating such a wire to each of its many neighbours does not scan all of them.
constexpr std::size_t kGridBoxCount = 16;

// Links every pair of real boxes of one wire that overlap or touch.
void linkTouchingBoxes(myShape* wire) {
  const std::vector<myBox*>& boxes = wire->m_realBoxes;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (!boxes[i]->overlaps(*boxes[j], true)) continue;
      boxes[i]->m_touchBoxes.insert(boxes[j]);
      boxes[j]->m_touchBoxes.insert(boxes[i]);
    }
  }
}

// How far apart two boxes closer than the spacing can lie on either axis: their distance is at
// least their gap on each axis, so both gaps are below the spacing. Wires farther apart than this
// on one axis have no conflicting boxes.
int conflictReach(const RunRules& rules) { return std::max(0, rules.minDpDist - 1); }

// Position of the first box of `boxes` (in list order) with area that lies closer than
// the spacing to a, or -1. A box that close is within the spacing of a on both axes, so with a
// grid only the boxes within the conflict reach of a need to be measured.
int firstConflictingBox(const myBox* a, const std::vector<myBox*>& boxes, const vLib::vBoxGrid* grid,
                        const RunRules& rules) {
  const int cap = 2 * (rules.minDpDist + rules.pitch);
  auto conflicts = [&](std::size_t i) {
    if (!hasArea(boxes[i])) return false;
    const int dist = vLib::box2BoxDist(*a, *boxes[i], cap);
    vCheck(dist >= 0, "Design");
    return dist < rules.minDpDist;
  };
  if (grid == nullptr) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (conflicts(i)) return (int)i;
    }
    return -1;
  }
  int first = -1;
  grid->forEachMeeting(vLib::grown(*a, conflictReach(rules)), [&](std::size_t i) {
    if ((first < 0 || (int)i < first) && conflicts(i)) first = (int)i;
  });
  return first;
}

// A grid of the wires' bounding boxes: its rectangle i is wires[i]'s.
vLib::vBoxGrid boundingBoxGrid(const WireList& wires) {
  std::vector<vLib::vBox> boxes;
  boxes.reserve(wires.size());
  for (const myShape* wire : wires) boxes.emplace_back(wire->x1(), wire->y1(), wire->x2(), wire->y2());
  return vLib::vBoxGrid(boxes);
}

// A link from the first box to the second, to be inserted into the first box's conflict set.
using BoxLink = std::pair<myBox*, myBox*>;

// Links each box of s with the first box of t closer than the spacing, in both directions: the
// links from s's boxes go to `own`, those back to them to `reverse` (unless t's own search makes
// the same link). Returns whether any pair was
// linked.
bool linkConflictingBoxes(myShape* s, myShape* t, vLib::vBoxGridCache& grids, const RunRules& rules,
                          std::vector<BoxLink>& own, std::vector<BoxLink>& reverse) {
  const vLib::vBoxGrid* tGrid = grids.find(t->m_realBoxes);
  bool conflict = false;
  auto link = [&](myBox* a) {
    if (!hasArea(a)) return;
    const int first = firstConflictingBox(a, t->m_realBoxes, tGrid, rules);
    if (first < 0) return;
    myBox* b = t->m_realBoxes[first];
    conflict = true;
    own.emplace_back(a, b);
    // t's own search links b with the first close box of s: a itself when s has no other box.
    if (s->m_realBoxes.size() > 1) reverse.emplace_back(b, a);
  };
  if (const vLib::vBoxGrid* sGrid = grids.find(s->m_realBoxes)) {
    // Only the boxes of s near t's bounding box can be linked; each box is linked on its own, so
    // the order in which they are visited does not matter.
    sGrid->forEachMeeting(vLib::grown(t->bbox(), conflictReach(rules)), [&](std::size_t i) { link(s->m_realBoxes[i]); });
  } else {
    for (myBox* a : s->m_realBoxes) link(a);
  }
  return conflict;
}

}  // namespace

void Design::generateLGs() {
  relationMetals(m_Metals);
  indepentCmpComputation(m_Metals);

  m_LGs.clear();
  m_LGs.resize(m_cmpCount);
  for (myShape* wire : m_Metals) m_LGs[wire->getCmpId()].push_back(wire);
  for (WireList& lg : m_LGs) {
    for (size_t i = 0; i < lg.size(); ++i) lg[i]->setLgId((int)i);
  }
}

void Design::relationMetals(WireList& wires) {
  for (myShape* wire : wires) wire->setIsVDDGND(isVddGnd(wire));
  relation4Realboxes(wires);
}

bool Design::isVddGnd(myShape* wire) { return isLongEnough(wire); }

// Wire conflicts are symmetric (boxes closer than the spacing, searched in a window grown the
// same on both sides), so each wire's own search finds all of its conflicting wires. Box links
// are not: a box links to the first close box of the other wire only, so both directions are
// kept, and all are inserted at the end, in sorted ranges. Everything found goes into sets, so
// the order in which the wires near s are met does not matter: a grid of the bounding boxes of
// all wires read (those the wire tree holds) finds them faster than the tree.
void Design::relation4Realboxes(WireList& wires) {
  const int window = conflictReach(m_rules);
  const vLib::vBoxGrid nearWires = boundingBoxGrid(m_Metals);
  vLib::vBoxGridCache grids(kGridBoxCount);
  std::vector<BoxLink> own, reverse;
  std::vector<myBox*> members;
  std::vector<myShape*> partners;
  for (myShape* s : wires) {
    linkTouchingBoxes(s);
    partners.clear();
    const vLib::vBox near(s->x1() - window, s->y1() - window, s->x2() + window, s->y2() + window);
    nearWires.forEachMeeting(near, [&](std::size_t i) {
      myShape* t = m_Metals[i];
      if (t->getWireId() != s->getWireId() && linkConflictingBoxes(s, t, grids, m_rules, own, reverse)) {
        partners.push_back(t);
      }
    });
    s->m_conflictShapes.clear();
    s->m_conflictShapes.insert(partners.begin(), partners.end());
    vLib::insertLinks(own, &myBox::m_conflictBoxes, members);
  }
  vLib::insertLinks(reverse, &myBox::m_conflictBoxes, members);
}

void Design::indepentCmpComputation(WireList& wires) {
  if (m_simLg <= 0) {
    m_cmpCount = 1;
    for (myShape* wire : wires) wire->setCmpId(0);
    return;
  }
  // Vertex index = wire id; each conflict pair is one edge.
  vLib::vComponents components(wires.size());
  for (myShape* s : wires) {
    for (myShape* t : s->m_conflictShapes) {
      if (s->getWireId() < t->getWireId()) components.join(s->getWireId(), t->getWireId());
    }
  }
  std::vector<int> label;
  m_cmpCount = components.label(label);
  for (myShape* wire : wires) wire->setCmpId(label[wire->getWireId()]);
}
