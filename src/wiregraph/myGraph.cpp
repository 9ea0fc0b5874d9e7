#include "wiregraph/myGraph.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <utility>

#include "run/global.h"
#include "run/messages.h"
#include "layout/myShape.h"
#include "geometry/vLibCheck.h"

myNode::myNode(int id, int shapeId, int degreeConflict, int degreeStitch)
    : m_id(id), m_shapeId(shapeId), m_degreeConflict(degreeConflict), m_degreeStitch(degreeStitch) {}

namespace {

// Node number of each wire by its lgId. The lgIds of a component list are the positions in it, so
// a plain array serves; other numberings (a list that is not a whole component) get a hash map.
class NodeOfLgId {
 public:
  explicit NodeOfLgId(const std::vector<myShape*>& wires) {
    m_dense = std::all_of(wires.begin(), wires.end(), [&wires](const myShape* wire) {
      return wire->getLgId() >= 0 && wire->getLgId() < (int)wires.size();
    });
    if (m_dense) {
      m_array.assign(wires.size(), -1);
    } else {
      m_map.reserve(wires.size());
    }
  }
  void set(int lgId, int node) {
    if (m_dense) {
      m_array[lgId] = node;
    } else {
      m_map[lgId] = node;
    }
  }
  // The node of lgId, or end() when it has none.
  int end() const { return -1; }
  int find(int lgId) const {
    if (m_dense) return lgId >= 0 && lgId < (int)m_array.size() ? m_array[lgId] : -1;
    const auto found = m_map.find(lgId);
    return found == m_map.end() ? -1 : found->second;
  }

 private:
  bool m_dense = false;
  std::vector<int> m_array;
  std::unordered_map<int, int> m_map;
};

// Node numbers waiting for a visit, each once, taken lowest first: what a std::set would do,
// without a tree node per entry.
class NodeQueue {
 public:
  explicit NodeQueue(int count) : m_queued((std::size_t)count, false) {}
  bool empty() const { return m_heap.empty(); }
  void push(int node) {
    if (m_queued[(std::size_t)node]) return;
    m_queued[(std::size_t)node] = true;
    m_heap.push_back(node);
    std::push_heap(m_heap.begin(), m_heap.end(), std::greater<int>());
  }
  int pop() {
    std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<int>());
    const int node = m_heap.back();
    m_heap.pop_back();
    m_queued[(std::size_t)node] = false;
    return node;
  }

 private:
  std::vector<int> m_heap;  // a min-heap
  std::vector<bool> m_queued;
};

}  // namespace

myGraph::myGraph(const std::vector<myShape*>& wires) {
  NodeOfLgId shapeid2id(wires);
  for (myShape* wire : wires) {
    if (!wire->getNeedInDG()) continue;
    myNode& node = addNode(wire->getLgId());
    node.setIsVdd(wire->getIsVDDGND());
    shapeid2id.set(wire->getLgId(), node.m_id);
  }
  // Each node's neighbours are inserted at once: edge by edge, a node of a dense cluster would
  // move its members once per neighbour. Conflicts are listed on both wires, so each end lists
  // an edge from its own side; an edge listed on one wire only is added at the other end after.
  std::vector<int> neighbours;
  for (myShape* wire : wires) {
    if (!wire->getNeedInDG()) continue;
    const int found = shapeid2id.find(wire->getLgId());
    vCheck(found != shapeid2id.end(), "myGraph");
    neighbours.clear();
    for (myShape* neighbour : wire->m_conflictShapes) {
      const int other = shapeid2id.find(neighbour->getLgId());
      if (other != shapeid2id.end()) neighbours.push_back(other);
    }
    m_nodes[found]->m_conflictNeighbors.insert(neighbours.begin(), neighbours.end());
  }
  addMissingReverseEdges();
  for (myNode* node : m_nodes) node->m_degreeConflict = (int)node->m_conflictNeighbors.size();
}

myNode& myGraph::addNode(int shapeId) {
  myNode& node = m_nodeStore.emplace_back((int)m_nodes.size(), shapeId, 0, 0);
  m_nodes.push_back(&node);
  return node;
}

// Visiting the nodes in ascending order asks each neighbour list for ascending numbers, so one
// cursor per list finds every edge missing at its other end in a single pass.
void myGraph::addMissingReverseEdges() {
  std::vector<std::size_t> cursor(m_nodes.size(), 0);
  std::vector<std::pair<int, int>> missing;
  for (int u = 0; u < (int)m_nodes.size(); ++u) {
    for (int v : m_nodes[u]->m_conflictNeighbors) {
      const vLib::vFlatSet<int>& listOfV = m_nodes[v]->m_conflictNeighbors;
      std::size_t& at = cursor[v];
      while (at < listOfV.size() && *(listOfV.begin() + (std::ptrdiff_t)at) < u) ++at;
      if (at == listOfV.size() || *(listOfV.begin() + (std::ptrdiff_t)at) != u) missing.emplace_back(v, u);
    }
  }
  for (const auto& [v, u] : missing) m_nodes[v]->m_conflictNeighbors.insert(u);
}

bool myGraph::addConflictEdge(int source, int sink) {
  const int count = (int)m_nodes.size();
  if (source < 0 || sink < 0 || source >= count || sink >= count) {
    std::printf(msg::kAddConflictEdge, source, sink, count);
    return false;
  }
  vCheck(m_nodes[source]->m_bInGraph, "myGraph");
  vCheck(m_nodes[sink]->m_bInGraph, "myGraph");
  if (m_nodes[source]->m_conflictNeighbors.insert(sink).second) m_nodes[source]->incrDegreeConflict();
  if (m_nodes[sink]->m_conflictNeighbors.insert(source).second) m_nodes[sink]->incrDegreeConflict();
  return true;
}

bool myGraph::isActive(int id) const { return id >= 0 && id < (int)m_nodes.size() && m_nodes[id]->m_bInGraph; }

int myGraph::getDegreeConflictPreVdd(int id) const {
  if (id < 0 || id >= (int)m_nodes.size()) return 0;
  int degree = 0;
  bool vddCounted = false;
  for (int neighbour : m_nodes[id]->m_conflictNeighbors) {
    if (!isActive(neighbour)) continue;
    if (m_nodes[neighbour]->getIsVdd()) {
      if (vddCounted) continue;
      vddCounted = true;
    }
    ++degree;
  }
  return degree;
}

bool myGraph::hideNode(int id, std::vector<int>& removed) {
  if (!isActive(id)) return false;
  myNode* node = m_nodes[id];
  node->m_bInGraph = false;
  // A neighbour left without edges goes too, recorded before the node that isolated it.
  auto hideIfIsolated = [&](int neiborid) {
    vCheck(m_nodes[neiborid]->getDegree() >= 0, "myGraph");
    if (m_nodes[neiborid]->getDegree() != 0) return;
    m_nodes[neiborid]->m_bInGraph = false;
    removed.push_back(neiborid);
  };
  for (int neiborid : node->m_stitchNeighbors) {
    if (!m_nodes[neiborid]->m_bInGraph) continue;
    m_nodes[neiborid]->decrDegreeStitch();
    hideIfIsolated(neiborid);
  }
  for (int neiborid : node->m_conflictNeighbors) {
    if (!m_nodes[neiborid]->m_bInGraph) continue;
    m_nodes[neiborid]->decrDegreeConflict();
    hideIfIsolated(neiborid);
  }
  removed.push_back(id);
  return true;
}

// Passes visit the nodes in index order and hide every node whose degree is below `colours`,
// until a pass hides nothing. A node that stays keeps its degree until a neighbour is hidden,
// so a pass needs to look only at the nodes whose neighbourhood shrank since their last visit:
// those ahead of the current node in this pass, the others in the next pass. That gives the
// same removal order as full passes in time close to linear. With preVdd the power-rail
// neighbours count once; their number is kept per node instead of recounted at each visit.
void myGraph::iterVertexRemoval(std::vector<int>& remaining, std::vector<int>& removed, bool preVdd, int colours) {
  remaining.clear();
  removed.clear();
  const int count = (int)m_nodes.size();

  std::vector<int> activeVddNeighbours(count, 0);
  for (int j = 0; j < count; ++j) {
    for (int neighbour : m_nodes[j]->m_conflictNeighbors) {
      if (isActive(neighbour) && m_nodes[neighbour]->getIsVdd()) ++activeVddNeighbours[j];
    }
  }
  auto degreeOf = [&](int j) {
    const int conflicts = m_nodes[j]->getDegreeConflict();
    if (!preVdd) return conflicts;
    const int rails = activeVddNeighbours[j];
    return conflicts - rails + (rails > 0 ? 1 : 0);
  };

  NodeQueue thisPass(count), nextPass(count);
  for (int j = 0; j < count; ++j) {
    if (isActive(j)) thisPass.push(j);
  }
  while (!thisPass.empty()) {
    while (!thisPass.empty()) {
      const int j = thisPass.pop();
      if (!isActive(j) || degreeOf(j) >= colours) continue;
      hideNode(j, removed);
      // Only conflict degrees decide, and only j's conflict neighbours lost one: a neighbour
      // that hideNode isolated has no active neighbour left.
      const myNode* node = m_nodes[j];
      for (int neighbour : node->m_conflictNeighbors) {
        if (!isActive(neighbour)) continue;
        if (node->getIsVdd()) --activeVddNeighbours[neighbour];
        (neighbour > j ? thisPass : nextPass).push(neighbour);
      }
    }
    std::swap(thisPass, nextPass);
  }

  for (int j = 0; j < count; ++j) {
    if (isActive(j)) remaining.push_back(j);
  }
}

void myGraph::keepOnly(const std::vector<int>& nodes) {
  std::vector<int> newNumber(m_nodes.size(), -1);
  for (std::size_t k = 0; k < nodes.size(); ++k) newNumber[(std::size_t)nodes[k]] = (int)k;
  // Renumbering keeps the order, so each neighbour list stays sorted; it shrinks in place.
  std::vector<int> buffer;
  auto keepKept = [&newNumber, &buffer](vLib::vFlatSet<int>& neighbours) {
    buffer.clear();
    for (int v : neighbours) {
      if (newNumber[(std::size_t)v] >= 0) buffer.push_back(newNumber[(std::size_t)v]);
    }
    neighbours.clear();
    neighbours.insert(buffer.begin(), buffer.end());
  };
  // Node k moves to place k of the store, never behind the place it comes from.
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    myNode& node = m_nodeStore[k];
    if ((int)k != nodes[k]) node = std::move(m_nodeStore[(std::size_t)nodes[k]]);
    node.m_id = (int)k;
    node.m_bInGraph = true;
    keepKept(node.m_conflictNeighbors);
    keepKept(node.m_stitchNeighbors);
    node.m_degreeConflict = (int)node.m_conflictNeighbors.size();
    node.m_degreeStitch = (int)node.m_stitchNeighbors.size();
  }
  m_nodeStore.resize(nodes.size(), myNode(0, 0, 0, 0));
  m_nodes.resize(nodes.size());
}

void myGraph::biConnectCompute() {
  const size_t count = m_nodes.size();
  m_visited.assign(count, false);
  m_discovery.assign(count, 0);
  m_low.assign(count, 0);
  m_biComponents.clear();
  m_articulations.clear();
  m_edgeStack = {};
  m_dfsCounter = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!m_visited[i]) biConnect((int)i, 0);
  }
}

namespace {

// Walks the union of a node's conflict and stitch neighbours in ascending order, each once.
class NeighbourCursor {
 public:
  explicit NeighbourCursor(const myNode* node)
      : m_conflict(node->m_conflictNeighbors.begin()),
        m_conflictEnd(node->m_conflictNeighbors.end()),
        m_stitch(node->m_stitchNeighbors.begin()),
        m_stitchEnd(node->m_stitchNeighbors.end()) {}

  bool done() const { return m_conflict == m_conflictEnd && m_stitch == m_stitchEnd; }

  int next() {
    int w;
    if (m_stitch == m_stitchEnd || (m_conflict != m_conflictEnd && *m_conflict <= *m_stitch)) {
      w = *m_conflict++;
    } else {
      w = *m_stitch++;
    }
    if (m_conflict != m_conflictEnd && *m_conflict == w) ++m_conflict;
    if (m_stitch != m_stitchEnd && *m_stitch == w) ++m_stitch;
    return w;
  }

 private:
  vLib::vFlatSet<int>::const_iterator m_conflict, m_conflictEnd, m_stitch, m_stitchEnd;
};

// One node on the depth-first path: its parent, its remaining neighbours and the child whose
// subtree is being searched (-1 when none).
struct DfsFrame {
  int v;
  int parent;
  NeighbourCursor neighbours;
  int child;
};

}  // namespace

// The lowpoint method with an edge stack, run with an explicit stack of frames so that the
// depth of a component does not reach the call stack. Node 0 is never marked as articulation;
// every other node is marked as soon as one child w has low(w) >= discovery(v).
void myGraph::biConnect(int root, int rootParent) {
  std::vector<DfsFrame> path;
  std::vector<int>& block = m_blockScratch;
  // Discovers v; a node without neighbours is a component of its own and gets no frame.
  auto enter = [&](int v, int parent) {
    m_discovery[v] = m_low[v] = m_dfsCounter++;
    m_visited[v] = true;
    NeighbourCursor neighbours(m_nodes[v]);
    if (neighbours.done()) {
      m_biComponents.push_back({m_nodes[v]->getShapeId()});
      return;
    }
    path.push_back({v, parent, neighbours, -1});
  };
  // Closes the subtree of child w of v: lowpoint, articulation and the block it completes.
  auto finishChild = [&](int v, int w) {
    m_low[v] = std::min(m_low[v], m_low[w]);
    if (m_low[w] < m_discovery[v]) return;
    if (v != 0) m_articulations.push_back(m_nodes[v]->getShapeId());
    block.clear();
    while (m_discovery[m_edgeStack.top().first] > m_discovery[v]) {
      block.push_back(m_nodes[m_edgeStack.top().first]->getShapeId());
      block.push_back(m_nodes[m_edgeStack.top().second]->getShapeId());
      m_edgeStack.pop();
    }
    const int u1 = m_edgeStack.top().first;
    const int u2 = m_edgeStack.top().second;
    vCheck(u1 == v && u2 == w, "myGraph");
    block.push_back(m_nodes[u1]->getShapeId());
    block.push_back(m_nodes[u2]->getShapeId());
    m_edgeStack.pop();
    std::sort(block.begin(), block.end());
    block.erase(std::unique(block.begin(), block.end()), block.end());
    m_biComponents.emplace_back(block.begin(), block.end());
  };

  enter(root, rootParent);
  while (!path.empty()) {
    DfsFrame& frame = path.back();
    const int v = frame.v;
    if (frame.child >= 0) {
      finishChild(v, frame.child);
      frame.child = -1;
    }
    if (frame.neighbours.done()) {
      path.pop_back();
      continue;
    }
    const int w = frame.neighbours.next();
    if (!m_visited[w]) {
      m_edgeStack.push({v, w});
      frame.child = w;
      enter(w, v);  // may reallocate path: frame is not used below
    } else if (m_discovery[w] < m_discovery[v] && w != frame.parent) {
      m_edgeStack.push({v, w});
      m_low[v] = std::min(m_low[v], m_discovery[w]);
    }
  }
}
