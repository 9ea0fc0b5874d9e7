#pragma once
// A hand-built layout for the end-cut stages: wires with pieces in the wire tree, super-shapes
// with outlines in decomposition graphs, conflict pairs and end-cut candidates set by hand.
#include <algorithm>
#include <tuple>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "run/global.h"
#include "layout/myShape.h"
#include "layout/mySuperShape.h"

struct Rect {
  int x1, y1, x2, y2;
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline bool operator<(const Rect& a, const Rect& b) {
  return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
}

class EndCutLayout {
 public:

  // A wire indexed in the wire tree under `bound`; its pieces may be none.
  myShape* addWire(const std::vector<Rect>& pieces, const Rect& bound) {
    myShape* wire = new myShape(bound.x1, bound.y1, bound.x2, bound.y2);
    std::vector<myBox> boxes;
    for (const Rect& r : pieces) boxes.emplace_back(r.x1, r.y1, r.x2, r.y2);
    wire->addPieces(boxes);
    wire->setWireId((int)k.m_Metals.size());
    k.m_Metals.push_back(wire);
    k.m_metalTree.insert(wire);
    return wire;
  }

  myShape* addWire(const std::vector<Rect>& pieces) {
    Rect bound = pieces.front();
    for (const Rect& r : pieces) {
      bound = {std::min(bound.x1, r.x1), std::min(bound.y1, r.y1), std::max(bound.x2, r.x2),
               std::max(bound.y2, r.y2)};
    }
    return addWire(pieces, bound);
  }

  // A super-shape of a new wire's pieces, appended to a component's graph; returns its DG id.
  int addSuperShape(int component, const std::vector<Rect>& pieces) {
    growTo(component);
    mySuperShape* shape = k.makeSuperShape();
    shape->m_boxes = addWire(pieces)->m_myBoxes;
    shape->setPoints();
    DGraph& dg = k.m_DGs[component];
    shape->setDgId((int)dg.size());
    dg.push_back(shape);
    return shape->getDgId();
  }

  void addConflict(int component, int i, int j) {
    growTo(component);
    k.m_conflictSets[component].insert({std::min(i, j), std::max(i, j)});
  }

  // A candidate entered the way generation enters it, numbered after those already there.
  Endcut* addEndcut(int component, const std::vector<Rect>& boxes) {
    if ((int)k.m_endCuts.size() <= component) k.m_endCuts.resize(component + 1);
    Endcut* cut = k.makeEndcut();
    for (const Rect& r : boxes) cut->addBox(vLib::vBox(r.x1, r.y1, r.x2, r.y2));
    cut->setUnqId(m_nextUnqId++);
    cut->setCompId(component);
    cut->setLocalId((int)k.m_endCuts[component].size());
    k.m_endCuts[component].push_back(cut);
    cut->updateBound();
    k.m_endCutTree.insert(cut);
    return cut;
  }

  static std::vector<Rect> boxesOf(Endcut* cut) {
    std::vector<Rect> boxes;
    for (auto box = cut->getBoxIterBegin(); box != cut->getBoxIterEnd(); ++box) {
      boxes.push_back({box->x1(), box->y1(), box->x2(), box->y2()});
    }
    return boxes;
  }

  // The local ids of the candidates the cut excludes.
  static std::vector<int> conflictsOf(Endcut* cut) {
    return std::vector<int>(cut->getCfltIterBegin(), cut->getCfltIterEnd());
  }

  Kerfel_Orvane13 k;

 private:
  void growTo(int component) {
    if ((int)k.m_DGs.size() <= component) k.m_DGs.resize(component + 1);
    if ((int)k.m_conflictSets.size() <= component) k.m_conflictSets.resize(component + 1);
  }

  int m_nextUnqId = 0;
};
