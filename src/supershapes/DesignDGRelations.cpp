// Decomposition-graph relations: wire links of the super-shapes, their conflict and touch
// neighbours read from the pieces' neighbour sets, node numbers and the pair sets of a graph.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "run/Design.h"
#include "run/global.h"
#include "geometry/vLibCheck.h"

namespace {

// Records on every piece of the graphs the super-shape that holds it; a piece listed by two
// super-shapes keeps the first. Pieces outside the graphs (real boxes of wires set aside) keep
// no owner.
void recordPieceOwners(const std::vector<DGraph>& dgs) {
  for (const DGraph& dg : dgs) {
    for (mySuperShape* superShape : dg) {
      for (myBox* piece : superShape->m_boxes) piece->m_superShape = nullptr;
    }
  }
  for (const DGraph& dg : dgs) {
    for (mySuperShape* superShape : dg) {
      for (myBox* piece : superShape->m_boxes) {
        if (piece->m_superShape == nullptr) piece->m_superShape = superShape;
      }
    }
  }
}

// t is built from a wire that conflicts with s's wire.
bool onConflictingWires(const mySuperShape* s, const mySuperShape* t) {
  return s->m_wire != nullptr && t->m_wire != nullptr && s->m_wire->m_conflictShapes.count(t->m_wire) > 0;
}

// s and t are built from the same wire.
bool onCommonWire(const mySuperShape* s, const mySuperShape* t) { return s->m_wire != nullptr && s->m_wire == t->m_wire; }

using Neighbours = vLib::vFlatSet<mySuperShape*> mySuperShape::*;

// Neighbour relations are kept on both sides.
void linkBothWays(Neighbours relation, mySuperShape* s, mySuperShape* t) {
  (s->*relation).insert(t);
  (t->*relation).insert(s);
}

// The pairs are gathered first and go into the set at once, instead of one search per pair.
// Numbered by position in the graph, a pair is taken from its first node only when the second
// lists it too: half as many pairs, ascending node after node, so that their sort finds them in
// order.
void insertPairs(const DGraph& dg, Neighbours neighbours, PairSet& pairs, bool byUniqueId) {
  auto number = [byUniqueId](const mySuperShape* s) { return byUniqueId ? s->getUniqueId() : s->getDgId(); };
  auto takenFromOtherEnd = [&](mySuperShape* s, int i, const mySuperShape* t, int j) {
    return !byUniqueId && j < i && j < (int)dg.size() && dg[(std::size_t)j] == t && (t->*neighbours).count(s) > 0;
  };
  std::vector<std::pair<int, int>> found;
  std::vector<int> later;
  for (mySuperShape* s : dg) {
    const int i = number(s);
    if (i < 0) continue;
    later.clear();
    for (const mySuperShape* t : s->*neighbours) {
      const int j = number(t);
      if (j < 0 || j == i || takenFromOtherEnd(s, i, t, j)) continue;
      if (j > i) {
        later.push_back(j);
      } else {
        found.emplace_back(j, i);
      }
    }
    std::sort(later.begin(), later.end());
    for (int j : later) found.emplace_back(i, j);
  }
  pairs.clear();
  pairs.insert(found.begin(), found.end());
}

}  // namespace

void Design::relationDGs(std::vector<DGraph>& dgs) {
  relationLgDg(dgs);
  relationDg(dgs);
}

void Design::relationLgDg(std::vector<DGraph>& dgs) {
  for (DGraph& dg : dgs) {
    for (mySuperShape* superShape : dg) superShape->m_wire = nullptr;
  }
  for (DGraph& dg : dgs) {
    for (mySuperShape* superShape : dg) {
      for (myBox* piece : superShape->m_boxes) {
        myShape* wire = piece->getMyShape();
        if (wire == nullptr) continue;
        vCheck(superShape->m_wire == nullptr || superShape->m_wire == wire, "Design");
        wire->m_sushapes.insert(superShape);
        superShape->m_wire = wire;
      }
    }
  }
}

// Neighbours are found from the pieces' own conflict and touch sets through each piece's owner,
// which gives the same links as testing every super-shape of every conflicting (or the
// same) wire, without the work growing with the product of the two wires' piece counts.
// A piece listed by two super-shapes has one owner, so a pair may be found from one side only;
// the links are kept on both sides. Conflict links are gathered and inserted per super-shape in
// sorted ranges: one by one, a super-shape of a dense cluster would move its members once per
// neighbour. Almost every pair is found from both sides, so only the few links missing at the
// other end are gathered for a second insertion.
void Design::relationDg(std::vector<DGraph>& dgs) {
  for (DGraph& dg : dgs) {
    for (mySuperShape* superShape : dg) {
      superShape->m_conflictSushapes.clear();
      superShape->m_touchSushapes.clear();
    }
  }
  recordPieceOwners(dgs);
  std::vector<mySuperShape*> found;
  for (DGraph& dg : dgs) {
    for (mySuperShape* s : dg) {
      found.clear();
      for (const myBox* piece : s->m_boxes) {
        for (const myBox* other : piece->m_conflictBoxes) {
          if (other->m_superShape != nullptr) found.push_back(other->m_superShape);
        }
        for (const myBox* other : piece->m_touchBoxes) {
          mySuperShape* t = other->m_superShape;
          if (t == nullptr || t == s || s->m_touchSushapes.count(t)) continue;
          if (onCommonWire(s, t)) linkBothWays(&mySuperShape::m_touchSushapes, s, t);
        }
      }
      std::sort(found.begin(), found.end(), std::less<mySuperShape*>());
      found.erase(std::unique(found.begin(), found.end()), found.end());
      found.erase(std::remove_if(found.begin(), found.end(), [s](const mySuperShape* t) { return !onConflictingWires(s, t); }),
                  found.end());
      s->m_conflictSushapes.insert(found.begin(), found.end());
    }
  }
  std::vector<std::pair<mySuperShape*, mySuperShape*>> missing;  // (t, s): s to be inserted at t
  for (DGraph& dg : dgs) {
    for (mySuperShape* s : dg) {
      for (mySuperShape* t : s->m_conflictSushapes) {
        if (t->m_conflictSushapes.count(s) == 0) missing.emplace_back(t, s);
      }
    }
  }
  vLib::insertLinks(missing, &mySuperShape::m_conflictSushapes);
}

bool Design::bIsConflict(const mySuperShape* s, const mySuperShape* t) const {
  for (const myBox* a : s->m_boxes) {
    for (const myBox* b : t->m_boxes) {
      if (bIsConflict(a, b)) return true;
    }
  }
  return false;
}

bool Design::bIsConflict(const myBox* a, const myBox* b) const {
  return a->m_conflictBoxes.count(const_cast<myBox*>(b)) > 0;
}

bool Design::bIsTouch(mySuperShape* s, mySuperShape* t) const {
  for (myBox* a : s->m_boxes) {
    for (myBox* b : t->m_boxes) {
      if (bIsTouch(a, b)) return true;
    }
  }
  return false;
}

bool Design::bIsTouch(myBox* a, myBox* b) const { return a->m_touchBoxes.count(b) > 0; }

void Design::initDgIds(DGraph& dg) {
  for (size_t i = 0; i < dg.size(); ++i) dg[i]->setDgId((int)i);
}

void Design::initConflictSet(const DGraph& dg, PairSet& pairs, bool byUniqueId) const {
  insertPairs(dg, &mySuperShape::m_conflictSushapes, pairs, byUniqueId);
}

void Design::initStitchSet(const DGraph& dg, PairSet& pairs, bool byUniqueId) const {
  insertPairs(dg, &mySuperShape::m_touchSushapes, pairs, byUniqueId);
}
