/*
 * Keeps rectangles with attached data in a height-balanced tree whose root is always present and
 * starts as an empty leaf. Insert walks down from m_root to a leaf through PickBranch and adds the
 * item with AddBranch; a full node goes through SplitNode, which fills a PartitionVars scratch
 * record (GetBranches, ChoosePartition with PickSeeds and Classify) and then refills two nodes
 * with LoadNodes. Splits travel back up through InsertRectRec, and a split of the root makes
 * InsertRect put a new root above it. Search and ForEachOverlapping both run VisitOverlapping from
 * m_root, and the destructor frees every node through Reset.
 */
#pragma once
// A Guttman R-tree with the quadratic split and a spherical volume measure. Items are only
// inserted, never removed; searches visit the tree depth first in branch-slot order, so the
// order of hits is fixed by the insertion sequence.
#include <cmath>

#include "geometry/vLibCheck.h"

// Shortens the template headers and qualified names of the member definitions below; both macros
// are undefined at the end of the header.
#define RTREE_TEMPLATE \
  template <class DATATYPE, class ELEMTYPE, int NUMDIMS, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
#define RTREE_QUAL RTree<DATATYPE, ELEMTYPE, NUMDIMS, ELEMTYPEREAL, TMAXNODES, TMINNODES>

// DATATYPE is stored with each item, ELEMTYPE is the coordinate type, ELEMTYPEREAL holds volumes,
// and TMAXNODES and TMINNODES bound a node's branches and each group of a split.
template <class DATATYPE, class ELEMTYPE, int NUMDIMS, class ELEMTYPEREAL = ELEMTYPE, int TMAXNODES = 8,
          int TMINNODES = TMAXNODES / 2>
class RTree {
  // RectSphericalVolume scales by pi, the volume of the unit sphere only in two dimensions.
  static_assert(NUMDIMS == 2, "the spherical volume is written for two dimensions");

 public:
  enum { MAXNODES = TMAXNODES, MINNODES = TMINNODES };

  // Allocates the root as an empty leaf, so m_root is never null.
  RTree();
  // Frees every node through Reset; the stored data items are not deleted.
  virtual ~RTree();
  // Nodes are raw pointers owned by the tree, so a copy would free them twice.
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  // Inserts at level 0, so every item lands in a leaf.
  void Insert(const ELEMTYPE a_min[NUMDIMS], const ELEMTYPE a_max[NUMDIMS], const DATATYPE& a_dataId);
  // Calls a_resultCallback for every item overlapping the closed query rectangle; a callback
  // returning false stops the search. Returns the number of items reached.
  int Search(const ELEMTYPE a_min[NUMDIMS], const ELEMTYPE a_max[NUMDIMS],
             bool a_resultCallback(DATATYPE a_data, void* a_context), void* a_context);
  // The same search with the callback inlined: a_visit(item) for every item overlapping the
  // query rectangle, in the same order, until it returns false.
  template <class Visit>
  void ForEachOverlapping(const ELEMTYPE a_min[NUMDIMS], const ELEMTYPE a_max[NUMDIMS], Visit&& a_visit) {
    // The bounds are copied into a Rect so that the recursive visit works on a single type.
    Rect rect;
    for (int index = 0; index < NUMDIMS; ++index) {
      rect.m_min[index] = a_min[index];
      rect.m_max[index] = a_max[index];
    }
    VisitOverlapping(m_root, rect, a_visit);
  }

 protected:
  struct Node;

  // Closed bounds per dimension, m_min below m_max.
  struct Rect {
    ELEMTYPE m_min[NUMDIMS];
    ELEMTYPE m_max[NUMDIMS];
  };

  // A child node in an internal node, an item in a leaf.
  struct Branch {
    Rect m_rect;
    // Which member is live depends on the owning node: m_child in internal nodes, m_data in
    // leaves.
    union {
      Node* m_child;
      DATATYPE m_data;
    };
  };

  // m_count slots of m_branch are used, filled from slot 0; m_level is 0 for leaves and grows by
  // one per level up toward the root.
  struct Node {
    bool IsInternalNode() const { return m_level > 0; }
    bool IsLeaf() const { return m_level == 0; }
    int m_count;
    int m_level;
    Branch m_branch[MAXNODES];
  };

  // Scratch for one split of MAXNODES + 1 branches: m_partition gives each buffer index its group
  // (-1 until classified), m_cover and m_area are each group's cover and its volume, and
  // m_coverSplit covers all of them.
  struct PartitionVars {
    int m_partition[MAXNODES + 1];
    int m_total;
    int m_minFill;
    bool m_taken[MAXNODES + 1];
    int m_count[2];
    Rect m_cover[2];
    ELEMTYPEREAL m_area[2];
    Branch m_branchBuf[MAXNODES + 1];
    int m_branchCount;
    Rect m_coverSplit;
    ELEMTYPEREAL m_coverSplitArea;
  };

  Node* AllocNode();
  // Matches the new in AllocNode.
  void FreeNode(Node* a_node) { delete a_node; }
  void InitNode(Node* a_node);
  void InitRect(Rect* a_rect);
  bool InsertRectRec(Rect* a_rect, const DATATYPE& a_id, Node* a_node, Node** a_newNode, int a_level);
  bool InsertRect(Rect* a_rect, const DATATYPE& a_id, Node** a_root, int a_level);
  Rect NodeCover(Node* a_node);
  bool AddBranch(Branch* a_branch, Node* a_node, Node** a_newNode);
  int PickBranch(Rect* a_rect, Node* a_node);
  Rect CombineRect(Rect* a_rectA, Rect* a_rectB);
  void SplitNode(Node* a_node, Branch* a_branch, Node** a_newNode);
  ELEMTYPEREAL RectSphericalVolume(Rect* a_rect);
  ELEMTYPEREAL CalcRectVolume(Rect* a_rect) { return RectSphericalVolume(a_rect); }
  void GetBranches(Node* a_node, Branch* a_branch, PartitionVars* a_parVars);
  void ChoosePartition(PartitionVars* a_parVars, int a_minFill);
  void LoadNodes(Node* a_nodeA, Node* a_nodeB, PartitionVars* a_parVars);
  void InitParVars(PartitionVars* a_parVars, int a_maxRects, int a_minFill);
  void PickSeeds(PartitionVars* a_parVars);
  void Classify(int a_index, int a_group, PartitionVars* a_parVars);
  void Reset();
  void RemoveAllRec(Node* a_node);
  template <class Visit>
  bool VisitOverlapping(const Node* a_node, const Rect& a_rect, Visit& a_visit);

  // Owned by the tree; replaced by a node one level higher whenever the root splits.
  Node* m_root;
  ELEMTYPEREAL m_unitSphereVolume;
};

RTREE_TEMPLATE
RTREE_QUAL::RTree() {
  m_root = AllocNode();
  m_root->m_level = 0;
  // Multiplies the squared radius in RectSphericalVolume.
  m_unitSphereVolume = (ELEMTYPEREAL)3.141593f;  // the 2-dimensional unit-sphere volume
}

RTREE_TEMPLATE
RTREE_QUAL::~RTree() { Reset(); }

RTREE_TEMPLATE
void RTREE_QUAL::Insert(const ELEMTYPE a_min[NUMDIMS], const ELEMTYPE a_max[NUMDIMS], const DATATYPE& a_dataId) {
  Rect rect;
  for (int index = 0; index < NUMDIMS; ++index) {
    rect.m_min[index] = a_min[index];
    rect.m_max[index] = a_max[index];
  }
  InsertRect(&rect, a_dataId, &m_root, 0);
}

RTREE_TEMPLATE
int RTREE_QUAL::Search(const ELEMTYPE a_min[NUMDIMS], const ELEMTYPE a_max[NUMDIMS],
                       bool a_resultCallback(DATATYPE a_data, void* a_context), void* a_context) {
  Rect rect;
  for (int index = 0; index < NUMDIMS; ++index) {
    rect.m_min[index] = a_min[index];
    rect.m_max[index] = a_max[index];
  }
  int foundCount = 0;
  // Counts the item before calling back, so the count includes the item on which the callback
  // stopped; a null callback counts every item and never stops.
  auto visit = [&](DATATYPE a_data) {
    ++foundCount;
    return !a_resultCallback || a_resultCallback(a_data, a_context);
  };
  VisitOverlapping(m_root, rect, visit);
  return foundCount;
}

RTREE_TEMPLATE
void RTREE_QUAL::Reset() { RemoveAllRec(m_root); }

RTREE_TEMPLATE
void RTREE_QUAL::RemoveAllRec(Node* a_node) {
  // Frees children before their parent, following m_child only in internal nodes, since leaf slots
  // hold data.
  vCheck(a_node, "vLib/RTree");
  vCheck(a_node->m_level >= 0, "vLib/RTree");
  if (a_node->IsInternalNode()) {
    for (int index = 0; index < a_node->m_count; ++index) RemoveAllRec(a_node->m_branch[index].m_child);
  }
  FreeNode(a_node);
}

RTREE_TEMPLATE
typename RTREE_QUAL::Node* RTREE_QUAL::AllocNode() {
  Node* newNode = new Node;
  InitNode(newNode);
  return newNode;
}

RTREE_TEMPLATE
void RTREE_QUAL::InitNode(Node* a_node) {
  a_node->m_count = 0;
  // Level -1 marks a node whose level the caller has not yet set.
  a_node->m_level = -1;
}

RTREE_TEMPLATE
void RTREE_QUAL::InitRect(Rect* a_rect) {
  for (int index = 0; index < NUMDIMS; ++index) {
    a_rect->m_min[index] = (ELEMTYPE)0;
    a_rect->m_max[index] = (ELEMTYPE)0;
  }
}

// Inserts into the subtree of a_node at a_level. Returns true when a_node was split, with the
// new sibling in *a_newNode.
RTREE_TEMPLATE
bool RTREE_QUAL::InsertRectRec(Rect* a_rect, const DATATYPE& a_id, Node* a_node, Node** a_newNode, int a_level) {
  vCheck(a_rect && a_node && a_newNode, "vLib/RTree");
  vCheck(a_level >= 0 && a_level <= a_node->m_level, "vLib/RTree");

  // Above the target level: descend into the branch that PickBranch chooses.
  if (a_node->m_level > a_level) {
    Node* otherNode;
    int index = PickBranch(a_rect, a_node);
    if (!InsertRectRec(a_rect, a_id, a_node->m_branch[index].m_child, &otherNode, a_level)) {
      // No split below, so the branch only needs to grow to take in the new rectangle.
      a_node->m_branch[index].m_rect = CombineRect(a_rect, &(a_node->m_branch[index].m_rect));
      return false;
    }
    // The child lost entries to its new sibling, so its cover is recomputed, and the sibling gets
    // its own branch, which may in turn split this node.
    a_node->m_branch[index].m_rect = NodeCover(a_node->m_branch[index].m_child);
    Branch branch;
    branch.m_child = otherNode;
    branch.m_rect = NodeCover(otherNode);
    return AddBranch(&branch, a_node, a_newNode);
  }
  Branch branch;
  branch.m_rect = *a_rect;
  branch.m_data = a_id;
  return AddBranch(&branch, a_node, a_newNode);
}

// The tree grows only at the root, so all leaves stay at level 0.
RTREE_TEMPLATE
bool RTREE_QUAL::InsertRect(Rect* a_rect, const DATATYPE& a_id, Node** a_root, int a_level) {
  vCheck(a_rect && a_root, "vLib/RTree");
  vCheck(a_level >= 0 && a_level <= (*a_root)->m_level, "vLib/RTree");

  Node* newNode;
  if (!InsertRectRec(a_rect, a_id, *a_root, &newNode, a_level)) return false;

  // The new root sits one level above the old one and holds two branches, the old root and its
  // split-off sibling, so the tree's height grows by one and all leaves stay at the same depth.
  Node* newRoot = AllocNode();
  newRoot->m_level = (*a_root)->m_level + 1;
  Branch branch;
  branch.m_rect = NodeCover(*a_root);
  branch.m_child = *a_root;
  // A fresh root has room for both branches, so no split pointer is needed.
  AddBranch(&branch, newRoot, nullptr);
  branch.m_rect = NodeCover(newNode);
  branch.m_child = newNode;
  AddBranch(&branch, newRoot, nullptr);
  *a_root = newRoot;
  return true;
}

RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::NodeCover(Node* a_node) {
  vCheck(a_node, "vLib/RTree");
  Rect rect;
  // An empty node covers the all-zero rectangle.
  if (a_node->m_count == 0) {
    InitRect(&rect);
    return rect;
  }
  rect = a_node->m_branch[0].m_rect;
  for (int index = 1; index < a_node->m_count; ++index) rect = CombineRect(&rect, &(a_node->m_branch[index].m_rect));
  return rect;
}

// Adds a branch to a node, splitting it when full. Returns true on a split.
RTREE_TEMPLATE
bool RTREE_QUAL::AddBranch(Branch* a_branch, Node* a_node, Node** a_newNode) {
  vCheck(a_branch, "vLib/RTree");
  vCheck(a_node, "vLib/RTree");
  if (a_node->m_count < MAXNODES) {
    a_node->m_branch[a_node->m_count] = *a_branch;
    ++a_node->m_count;
    return false;
  }
  // Only a full node needs a place for a sibling; the node and the extra branch are then shared
  // between the two.
  vCheck(a_newNode, "vLib/RTree");
  SplitNode(a_node, a_branch, a_newNode);
  return true;
}

// The branch needing the least volume increase; ties go to the smaller volume, then the
// earlier slot.
RTREE_TEMPLATE
int RTREE_QUAL::PickBranch(Rect* a_rect, Node* a_node) {
  vCheck(a_rect && a_node, "vLib/RTree");
  bool firstTime = true;
  ELEMTYPEREAL increase;
  ELEMTYPEREAL bestIncr = (ELEMTYPEREAL)-1;
  ELEMTYPEREAL area;
  ELEMTYPEREAL bestArea = 0;
  int best = 0;
  Rect tempRect;

  for (int index = 0; index < a_node->m_count; ++index) {
    Rect* curRect = &a_node->m_branch[index].m_rect;
    area = CalcRectVolume(curRect);
    tempRect = CombineRect(a_rect, curRect);
    // Example: adding (5,0)-(6,1) to a branch (0,0)-(4,2) makes a cover (0,0)-(6,2), with volume
    // 10*pi against 5*pi, so the increase is 5*pi.
    increase = CalcRectVolume(&tempRect) - area;
    // firstTime makes the first slot the starting best whatever its increase.
    if ((increase < bestIncr) || firstTime) {
      best = index;
      bestArea = area;
      bestIncr = increase;
      firstTime = false;
    } else if ((increase == bestIncr) && (area < bestArea)) {
      best = index;
      bestArea = area;
      bestIncr = increase;
    }
  }
  return best;
}

RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::CombineRect(Rect* a_rectA, Rect* a_rectB) {
  vCheck(a_rectA && a_rectB, "vLib/RTree");
  Rect newRect;
  for (int index = 0; index < NUMDIMS; ++index) {
    newRect.m_min[index] = a_rectA->m_min[index] < a_rectB->m_min[index] ? a_rectA->m_min[index] : a_rectB->m_min[index];
    newRect.m_max[index] = a_rectA->m_max[index] > a_rectB->m_max[index] ? a_rectA->m_max[index] : a_rectB->m_max[index];
  }
  return newRect;
}

// Splits a full node plus one extra branch into two nodes with the quadratic method.
RTREE_TEMPLATE
void RTREE_QUAL::SplitNode(Node* a_node, Branch* a_branch, Node** a_newNode) {
  vCheck(a_node, "vLib/RTree");
  vCheck(a_branch, "vLib/RTree");

  PartitionVars localVars;
  PartitionVars* parVars = &localVars;

  // GetBranches resets the node's level to -1, so the level is saved here and restored on both
  // halves.
  int level = a_node->m_level;
  GetBranches(a_node, a_branch, parVars);
  ChoosePartition(parVars, MINNODES);

  *a_newNode = AllocNode();
  (*a_newNode)->m_level = a_node->m_level = level;
  LoadNodes(a_node, *a_newNode, parVars);

  // Every buffered branch must end up in exactly one of the two nodes.
  vCheck((a_node->m_count + (*a_newNode)->m_count) == parVars->m_total, "vLib/RTree");
}

// pi/4 times the squared diagonal, in float as the split decisions expect.
RTREE_TEMPLATE
ELEMTYPEREAL RTREE_QUAL::RectSphericalVolume(Rect* a_rect) {
  vCheck(a_rect, "vLib/RTree");
  ELEMTYPEREAL sumOfSquares = (ELEMTYPEREAL)0;
  for (int index = 0; index < NUMDIMS; ++index) {
    // Example: a 6 by 2 rectangle has half extents 3 and 1, a sum of squares of 10, and a volume
    // of 10*pi, about 31.4.
    const ELEMTYPEREAL halfExtent =
        ((ELEMTYPEREAL)a_rect->m_max[index] - (ELEMTYPEREAL)a_rect->m_min[index]) * (ELEMTYPEREAL)0.5;
    sumOfSquares += halfExtent * halfExtent;
  }
  // Squaring the root gives back the sum of squares up to rounding.
  const ELEMTYPEREAL radius = (ELEMTYPEREAL)std::sqrt((double)sumOfSquares);
  return radius * radius * m_unitSphereVolume;
}

RTREE_TEMPLATE
void RTREE_QUAL::GetBranches(Node* a_node, Branch* a_branch, PartitionVars* a_parVars) {
  vCheck(a_node, "vLib/RTree");
  vCheck(a_branch, "vLib/RTree");
  // Only a full node is split; the buffer holds its MAXNODES branches plus the new one.
  vCheck(a_node->m_count == MAXNODES, "vLib/RTree");

  for (int index = 0; index < MAXNODES; ++index) a_parVars->m_branchBuf[index] = a_node->m_branch[index];
  a_parVars->m_branchBuf[MAXNODES] = *a_branch;
  a_parVars->m_branchCount = MAXNODES + 1;

  // The cover of all branches sets the starting value that PickSeeds must exceed.
  a_parVars->m_coverSplit = a_parVars->m_branchBuf[0].m_rect;
  for (int index = 1; index < MAXNODES + 1; ++index)
    a_parVars->m_coverSplit = CombineRect(&a_parVars->m_coverSplit, &a_parVars->m_branchBuf[index].m_rect);
  a_parVars->m_coverSplitArea = CalcRectVolume(&a_parVars->m_coverSplit);

  // The node is emptied here and refilled by LoadNodes.
  InitNode(a_node);
}

// Picks two seeds, then assigns each remaining branch to the group whose cover grows least,
// taking first the branch with the strongest preference, until one group must take the rest
// to reach the minimum fill.
RTREE_TEMPLATE
void RTREE_QUAL::ChoosePartition(PartitionVars* a_parVars, int a_minFill) {
  vCheck(a_parVars, "vLib/RTree");

  ELEMTYPEREAL biggestDiff;
  int group, chosen = 0, betterGroup = 0;

  InitParVars(a_parVars, a_parVars->m_branchCount, a_minFill);
  PickSeeds(a_parVars);

  // Example with MAXNODES 8 and MINNODES 4: of 9 branches, assignment by preference stops once a
  // group reaches 5, since the other group still needs 4.
  while (((a_parVars->m_count[0] + a_parVars->m_count[1]) < a_parVars->m_total) &&
         (a_parVars->m_count[0] < (a_parVars->m_total - a_parVars->m_minFill)) &&
         (a_parVars->m_count[1] < (a_parVars->m_total - a_parVars->m_minFill))) {
    biggestDiff = (ELEMTYPEREAL)-1;
    for (int index = 0; index < a_parVars->m_total; ++index) {
      if (a_parVars->m_taken[index]) continue;
      Rect* curRect = &a_parVars->m_branchBuf[index].m_rect;
      Rect rect0 = CombineRect(curRect, &a_parVars->m_cover[0]);
      Rect rect1 = CombineRect(curRect, &a_parVars->m_cover[1]);
      ELEMTYPEREAL growth0 = CalcRectVolume(&rect0) - a_parVars->m_area[0];
      ELEMTYPEREAL growth1 = CalcRectVolume(&rect1) - a_parVars->m_area[1];
      // A positive diff means group 0 grows less; a zero diff goes to group 0.
      ELEMTYPEREAL diff = growth1 - growth0;
      if (diff >= 0) {
        group = 0;
      } else {
        group = 1;
        diff = -diff;
      }
      if (diff > biggestDiff) {
        biggestDiff = diff;
        chosen = index;
        betterGroup = group;
      } else if ((diff == biggestDiff) && (a_parVars->m_count[group] < a_parVars->m_count[betterGroup])) {
        chosen = index;
        betterGroup = group;
      }
    }
    Classify(chosen, betterGroup, a_parVars);
  }

  if ((a_parVars->m_count[0] + a_parVars->m_count[1]) < a_parVars->m_total) {
    // The group that reached its limit takes no more; every remaining branch goes to the other
    // one.
    group = a_parVars->m_count[0] >= a_parVars->m_total - a_parVars->m_minFill ? 1 : 0;
    for (int index = 0; index < a_parVars->m_total; ++index) {
      if (!a_parVars->m_taken[index]) Classify(index, group, a_parVars);
    }
  }

  vCheck((a_parVars->m_count[0] + a_parVars->m_count[1]) == a_parVars->m_total, "vLib/RTree");
  // Both halves must meet the minimum fill.
  vCheck((a_parVars->m_count[0] >= a_parVars->m_minFill) && (a_parVars->m_count[1] >= a_parVars->m_minFill),
         "vLib/RTree");
}

RTREE_TEMPLATE
void RTREE_QUAL::LoadNodes(Node* a_nodeA, Node* a_nodeB, PartitionVars* a_parVars) {
  vCheck(a_nodeA, "vLib/RTree");
  vCheck(a_nodeB, "vLib/RTree");
  vCheck(a_parVars, "vLib/RTree");

  for (int index = 0; index < a_parVars->m_total; ++index) {
    vCheck(a_parVars->m_partition[index] == 0 || a_parVars->m_partition[index] == 1, "vLib/RTree");
    if (a_parVars->m_partition[index] == 0) {
      // Each group holds at most total minus minFill, which is MAXNODES, so these adds never
      // split.
      AddBranch(&a_parVars->m_branchBuf[index], a_nodeA, nullptr);
    } else {
      AddBranch(&a_parVars->m_branchBuf[index], a_nodeB, nullptr);
    }
  }
}

RTREE_TEMPLATE
void RTREE_QUAL::InitParVars(PartitionVars* a_parVars, int a_maxRects, int a_minFill) {
  vCheck(a_parVars, "vLib/RTree");
  a_parVars->m_count[0] = a_parVars->m_count[1] = 0;
  a_parVars->m_area[0] = a_parVars->m_area[1] = (ELEMTYPEREAL)0;
  // The total is MAXNODES + 1, the buffer size that SplitNode passes in.
  a_parVars->m_total = a_maxRects;
  a_parVars->m_minFill = a_minFill;
  for (int index = 0; index < a_maxRects; ++index) {
    a_parVars->m_taken[index] = false;
    a_parVars->m_partition[index] = -1;
  }
}

// The first pair (in buffer order) that would waste the most volume in one group.
RTREE_TEMPLATE
void RTREE_QUAL::PickSeeds(PartitionVars* a_parVars) {
  int seed0 = 0, seed1 = 0;
  ELEMTYPEREAL worst, waste;
  ELEMTYPEREAL area[MAXNODES + 1];

  for (int index = 0; index < a_parVars->m_total; ++index) area[index] = CalcRectVolume(&a_parVars->m_branchBuf[index].m_rect);

  // A pair's waste is never below minus the smaller of its two volumes, so this start is below
  // every pair and some pair is always chosen.
  worst = -a_parVars->m_coverSplitArea - 1;
  for (int indexA = 0; indexA < a_parVars->m_total - 1; ++indexA) {
    for (int indexB = indexA + 1; indexB < a_parVars->m_total; ++indexB) {
      Rect oneRect = CombineRect(&a_parVars->m_branchBuf[indexA].m_rect, &a_parVars->m_branchBuf[indexB].m_rect);
      waste = CalcRectVolume(&oneRect) - area[indexA] - area[indexB];
      if (waste > worst) {
        worst = waste;
        seed0 = indexA;
        seed1 = indexB;
      }
    }
  }
  Classify(seed0, 0, a_parVars);
  Classify(seed1, 1, a_parVars);
}

RTREE_TEMPLATE
void RTREE_QUAL::Classify(int a_index, int a_group, PartitionVars* a_parVars) {
  vCheck(a_parVars, "vLib/RTree");
  vCheck(!a_parVars->m_taken[a_index], "vLib/RTree");

  a_parVars->m_partition[a_index] = a_group;
  a_parVars->m_taken[a_index] = true;

  // A group's first member sets its cover; later members widen it.
  if (a_parVars->m_count[a_group] == 0) {
    a_parVars->m_cover[a_group] = a_parVars->m_branchBuf[a_index].m_rect;
  } else {
    a_parVars->m_cover[a_group] = CombineRect(&a_parVars->m_branchBuf[a_index].m_rect, &a_parVars->m_cover[a_group]);
  }
  // The cached volume lets ChoosePartition measure growth without recomputing the group cover.
  a_parVars->m_area[a_group] = CalcRectVolume(&a_parVars->m_cover[a_group]);
  ++a_parVars->m_count[a_group];
}

// Depth first, in branch-slot order; false when the visitor stopped the search. Rectangles are
// closed: sharing only an edge or a corner counts as overlapping.
RTREE_TEMPLATE
template <class Visit>
bool RTREE_QUAL::VisitOverlapping(const Node* a_node, const Rect& a_rect, Visit& a_visit) {
  vCheck(a_node && a_node->m_level >= 0, "vLib/RTree");
  // Two rectangles are apart only when they are separated along some axis.
  const auto overlaps = [&a_rect](const Rect& other) {
    for (int index = 0; index < NUMDIMS; ++index) {
      if (a_rect.m_min[index] > other.m_max[index] || other.m_min[index] > a_rect.m_max[index]) return false;
    }
    return true;
  };
  if (a_node->IsInternalNode()) {
    for (int index = 0; index < a_node->m_count; ++index) {
      // A subtree is entered only when its cover meets the query, and a stop inside it ends the
      // whole search.
      if (overlaps(a_node->m_branch[index].m_rect) && !VisitOverlapping(a_node->m_branch[index].m_child, a_rect, a_visit))
        return false;
    }
  } else {
    for (int index = 0; index < a_node->m_count; ++index) {
      // In a leaf each overlapping item goes to the visitor, in slot order.
      if (overlaps(a_node->m_branch[index].m_rect) && !a_visit(a_node->m_branch[index].m_data)) return false;
    }
  }
  return true;
}

#undef RTREE_TEMPLATE
#undef RTREE_QUAL
