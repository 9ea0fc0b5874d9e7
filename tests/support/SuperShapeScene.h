#pragma once
// A hand-built run state as projection leaves it: wires with their pieces, touch links between
// abutting pieces of one wire, conflict links between pieces (or real boxes) of different
// wires, layout-graph components with running piece numbers.
#include <vector>

#include "run/Kerfel_Orvane13.h"

struct Rect {
  int x1, y1, x2, y2;
};

class SuperShapeScene {
 public:
  SuperShapeScene() {
    run.m_minX = 0;
    run.m_maxX = 1000;
    run.m_minY = 0;
    run.m_maxY = 1000;
  }

  // A needed wire made of the given pieces; pieces that overlap or touch are linked.
  myShape* wire(const std::vector<Rect>& pieces) {
    myShape* w = newWire();
    std::vector<myBox> boxes;
    for (const Rect& r : pieces) boxes.emplace_back(r.x1, r.y1, r.x2, r.y2);
    w->addPieces(boxes);
    for (size_t i = 0; i < w->m_myBoxes.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        myBox* piece = w->m_myBoxes[i];
        myBox* other = w->m_myBoxes[j];
        if (piece->overlaps(*other, true)) {
          piece->m_touchBoxes.insert(other);
          other->m_touchBoxes.insert(piece);
        }
      }
    }
    return w;
  }

  // A wire that simplification set aside: one real box, no pieces.
  myShape* setAsideWire(const Rect& r) {
    myShape* w = newWire();
    w->setRealBoxes({myBox(r.x1, r.y1, r.x2, r.y2)});
    w->setNeedInDG(false);
    return w;
  }

  static myBox* piece(myShape* w, int i) { return w->m_myBoxes[i]; }

  // Wire-level conflict only.
  static void conflict(myShape* a, myShape* b) {
    a->m_conflictShapes.insert(b);
    b->m_conflictShapes.insert(a);
  }

  // Box-level conflict, which implies the wire-level one.
  static void conflict(myBox* a, myBox* b) {
    a->m_conflictBoxes.insert(b);
    b->m_conflictBoxes.insert(a);
    conflict(a->getMyShape(), b->getMyShape());
  }

  // A layout-graph component; its pieces are numbered 0, 1, 2, ... in wire and piece order.
  void component(const std::vector<myShape*>& wires) {
    int next = 0;
    for (myShape* w : wires) {
      for (myBox* p : w->m_myBoxes) p->setLgId(next++);
    }
    run.m_LGs.push_back(wires);
  }

  Kerfel_Orvane13 run;

 private:
  myShape* newWire() {
    myShape* w = new myShape(0, 0, 0, 0);
    w->setWireId((int)run.m_Metals.size());
    run.m_Metals.push_back(w);
    return w;
  }
};
