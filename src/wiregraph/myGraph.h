#pragma once
// The wire graph of one layout-graph component, for the iterated low-degree removal and
// the articulation search.
#include <deque>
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
  // Hides the node and appends to `removed` the neighbours it isolates, then the node itself.
  bool hideNode(int id, std::vector<int>& removed);
  // Hides, pass after pass, every node of fewer than `colours` conflict neighbours; `removed`
  // gets the hidden nodes in their order, `remaining` the others, ascending.
  void iterVertexRemoval(std::vector<int>& remaining, std::vector<int>& removed, bool preVdd, int colours);
  // The graph induced by `nodes` of this one (ascending): node k of it is nodes[k], with the same
  // shape id and the edges between these nodes.
  void keepOnly(const std::vector<int>& nodes);
  void biConnectCompute();
  void biConnect(int v, int parent);

  std::vector<std::vector<int>> m_biComponents;  // the shape ids of each block, ascending
  std::vector<int> m_articulations;
  std::vector<myNode*> m_nodes;  // into m_nodeStore

 private:
  void addMissingReverseEdges();  // of the conflict edges, after the constructor listed them
  std::deque<myNode> m_nodeStore;  // the nodes, a few to each allocation, never moved
  std::vector<bool> m_visited;
  std::vector<int> m_discovery;
  std::vector<int> m_low;
  std::stack<std::pair<int, int>> m_edgeStack;
  std::vector<int> m_blockScratch;  // the shape ids of the block being closed, with repeats
  int m_dfsCounter = 0;
};
