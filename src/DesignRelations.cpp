#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>

#include "Design.h"
#include "global.h"
#include "vLib/vLibCheck.h"

namespace {

bool hasArea(const myBox* box) { return box->dx() >= 1 && box->dy() >= 1; }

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

// Links each box of s with the first box of t closer than MINDPLDIST, in both directions.
// Returns whether any pair was linked.
bool linkConflictingBoxes(myShape* s, myShape* t) {
  const int cap = 2 * (MINDPLDIST + PITCH);
  bool conflict = false;
  for (myBox* a : s->m_realBoxes) {
    if (!hasArea(a)) continue;
    for (myBox* b : t->m_realBoxes) {
      if (!hasArea(b)) continue;
      const int dist = vLib::box2BoxDist(*a, *b, cap);
      vCheck(dist >= 0, "Design");
      if (dist >= MINDPLDIST) continue;
      conflict = true;
      a->m_conflictBoxes.insert(b);
      b->m_conflictBoxes.insert(a);
      break;
    }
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

void Design::relation4Realboxes(WireList& wires) {
  const int window = 2 * MINDPLDIST;
  for (myShape* s : wires) {
    s->m_conflictShapes.clear();
    linkTouchingBoxes(s);
    // A copy: the search result is shared by every wire-tree search.
    const WireList hits =
        m_metalTree.search(s->x1() - window, s->y1() - window, s->x2() + window, s->y2() + window);
    for (myShape* t : hits) {
      if (t->getWireId() == s->getWireId()) continue;
      if (!linkConflictingBoxes(s, t)) continue;
      s->m_conflictShapes.insert(t);
      t->m_conflictShapes.insert(s);
    }
  }
}

void Design::indepentCmpComputation(WireList& wires) {
  if (m_simLg <= 0) {
    m_cmpCount = 1;
    for (myShape* wire : wires) wire->setCmpId(0);
    return;
  }
  // Vertex index = wire id; each conflict pair is one edge.
  boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS> graph(wires.size());
  for (myShape* s : wires) {
    for (myShape* t : s->m_conflictShapes) {
      if (s->getWireId() < t->getWireId()) boost::add_edge(s->getWireId(), t->getWireId(), graph);
    }
  }
  std::vector<int> label(wires.size());
  m_cmpCount = boost::connected_components(graph, label.data());
  for (myShape* wire : wires) wire->setCmpId(label[wire->getWireId()]);
}
