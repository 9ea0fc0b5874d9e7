#pragma once
// The wire graph of one layout-graph component, for the iterated low-degree removal and
// the articulation search.
#include <deque>
#include <list>
#include <set>
#include <stack>
#include <utility>
#include <vector>

#include "geometry/vLibFlatSet.h"

class myShape;

class myNode {
 public:
  myNode(int id, int shapeId, int degreeConflict, int degreeStitch);

  int getDegreeConflict() const { return m_degreeConflict; }
  int getDegreeStitch() const { return m_degreeStitch; }
  int getDegree() const { return m_degreeConflict + m_degreeStitch; }
  int getShapeId() const { return m_shapeId; }
  bool getIsVdd() const { return m_bIsVdd; }
  void setIsVdd(bool b) { m_bIsVdd = b; }
  void incrDegreeConflict() { ++m_degreeConflict; }
  void decrDegreeConflict() { --m_degreeConflict; }
  void decrDegreeStitch() { --m_degreeStitch; }

  int m_id;
  int m_shapeId;  // the m_lgId of the wire it stands for
  bool m_bInGraph = true;
  bool m_bIsVdd = false;
  vLib::vFlatSet<int> m_conflictNeighbors;
  vLib::vFlatSet<int> m_stitchNeighbors;
  int m_degreeConflict;
  int m_degreeStitch;
};

class myGraph {
 public:
  explicit myGraph(const std::vector<myShape*>& wires);

  // A new node without edges, numbered next.
  myNode& addNode(int shapeId);
  myGraph(const myGraph&) = delete;
  myGraph& operator=(const myGraph&) = delete;

  bool addConflictEdge(int a, int b);
  bool isActive(int id) const;
  int getDegreeConflictPreVdd(int id) const;
  bool hideNode(int id, std::stack<int>& removed, std::list<int>& removedList);
  // Hides, pass after pass, every node of fewer than `colours` conflict neighbours.
  void iterVertexRemoval(std::set<int>& remaining, std::stack<int>& stackGraph, std::list<int>& listGraph,
                         bool preVdd, int colours);
  void biConnectCompute();
  void biConnect(int v, int parent);

  std::vector<std::set<int>> m_biComponents;
  std::vector<int> m_articulations;
  std::vector<myNode*> m_nodes;  // into m_nodeStore

 private:
  void addMissingReverseEdges();  // of the conflict edges, after the constructor listed them
  std::deque<myNode> m_nodeStore;  // the nodes, a few to each allocation, never moved
  std::vector<bool> m_visited;
  std::vector<int> m_discovery;
  std::vector<int> m_low;
  std::stack<std::pair<int, int>> m_edgeStack;
  int m_dfsCounter = 0;
};
