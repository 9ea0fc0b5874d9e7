/*
 * Tests myGraph, built either from owned myShape wires or node by node. The checks cover how nodes
 * and conflict edges come out of wires, how keepOnly renumbers nodes, range checks on
 * addConflictEdge, rail-aware degree, hideNode, iterative vertex removal and biconnected
 * components. The last two are compared with simple reference versions on random graphs. Fixed
 * seeds make every random round reproducible, and each failure names its round.
 */
#include "wiregraph/myGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "run/global.h"
#include "layout/myShape.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// Wires of one LG list (lgId = position) with the given conflicts; owns them.
struct WireSet {
  // Each wire's lgId is its index, and every conflict is inserted at both ends, so the relation is
  // symmetric unless a test adds a one-sided entry afterwards.
  WireSet(int count, const Edges& conflicts) {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<myShape>(0, 0, 10, 10));
      owned.back()->setLgId(i);
      wires.push_back(owned.back().get());
    }
    for (auto [a, b] : conflicts) {
      wires[a]->m_conflictShapes.insert(wires[b]);
      wires[b]->m_conflictShapes.insert(wires[a]);
    }
  }
  // Owns the shapes while wires hands raw pointers to myGraph; unique_ptr keeps each pointer valid
  // when owned grows.
  std::vector<std::unique_ptr<myShape>> owned;
  std::vector<myShape*> wires;
};

// A graph of count nodes with shape id = shapeBase + node id, built edge by edge.
std::unique_ptr<myGraph> makeGraph(int count, const Edges& conflicts, int shapeBase = 0) {
  // The graph starts with no wires, so its nodes and edges come only from the calls below.
  // shapeBase separates shape ids from node ids: with base 100, node 2 carries shape 102.
  auto graph = std::make_unique<myGraph>(std::vector<myShape*>{});
  for (int i = 0; i < count; ++i) graph->addNode(shapeBase + i);
  for (auto [a, b] : conflicts) graph->addConflictEdge(a, b);
  return graph;
}

// Writes the stitch sets directly and bumps a degree only when the insert is new, so a repeated
// pair leaves m_degreeStitch equal to the set's size.
void addStitchEdge(myGraph& graph, int a, int b) {
  if (graph.m_nodes[a]->m_stitchNeighbors.insert(b).second) ++graph.m_nodes[a]->m_degreeStitch;
  if (graph.m_nodes[b]->m_stitchNeighbors.insert(a).second) ++graph.m_nodes[b]->m_degreeStitch;
}

struct Removal {
  std::set<int> remaining;
  std::vector<int> order;
};

// Uses NUM_COLORS as the removal threshold, as the reference below does. remaining must come back
// sorted; order stays a vector because its sequence is checked.
Removal runRemoval(myGraph& graph, bool preVdd) {
  Removal result;
  std::vector<int> remaining;
  graph.iterVertexRemoval(remaining, result.order, preVdd, NUM_COLORS);
  EXPECT_TRUE(std::is_sorted(remaining.begin(), remaining.end()));
  result.remaining.insert(remaining.begin(), remaining.end());
  return result;
}

// Edges of a complete graph on the given nodes.
Edges clique(const std::vector<int>& nodes) {
  Edges edges;
  for (size_t i = 0; i < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size(); ++j) edges.push_back({nodes[i], nodes[j]});
  return edges;
}

// Draws each pair a<b once with probability density, so there are no self-loops or duplicate
// edges.
Edges randomEdges(std::mt19937& rng, int count, double density) {
  std::bernoulli_distribution coin(density);
  Edges edges;
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      if (coin(rng)) edges.push_back({a, b});
  return edges;
}

TEST(myGraph, BuildsNodesFromWiresInTheDecompositionGraph) {
  // Wire 2 leaves the graph, so four wires give three nodes and wire 3 becomes node 2. Node 1 then
  // keeps only its edge to node 0, and node 2 keeps only the edge to wire 0.
  WireSet set(4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  set.wires[2]->setNeedInDG(false);
  set.wires[3]->setIsVDDGND(true);
  myGraph graph(set.wires);

  ASSERT_EQ(graph.m_nodes.size(), 3u);
  EXPECT_EQ(graph.m_nodes[2]->getShapeId(), 3);
  EXPECT_TRUE(graph.m_nodes[2]->getIsVdd());
  EXPECT_EQ(graph.m_nodes[0]->m_conflictNeighbors, (vLib::vFlatSet<int>{1, 2}));
  EXPECT_EQ(graph.m_nodes[1]->m_conflictNeighbors, (vLib::vFlatSet<int>{0}));
  // Each pair is offered from both ends but counted once.
  EXPECT_EQ(graph.m_nodes[0]->getDegreeConflict(), 2);
  EXPECT_EQ(graph.m_nodes[1]->getDegreeConflict(), 1);
  EXPECT_EQ(graph.m_nodes[2]->getDegree(), 1);
}

// A conflict listed on one of its wires only is still an edge at both ends, counted once.
TEST(myGraph, ConflictListedOnOneWireOnlyIsAnEdgeOfBothNodes) {
  WireSet set(5, {{0, 1}, {1, 2}});
  set.wires[4]->m_conflictShapes.insert(set.wires[0]);
  set.wires[1]->m_conflictShapes.insert(set.wires[3]);
  myGraph graph(set.wires);
  // Wire 4 lists only wire 0 and wire 1 lists wire 3; each of these one-sided entries still shows
  // up at both nodes.
  const std::vector<vLib::vFlatSet<int>> expected = {{1, 4}, {0, 2, 3}, {1}, {1}, {0}};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(graph.m_nodes[n]->m_conflictNeighbors, expected[n]) << n;
    EXPECT_EQ(graph.m_nodes[n]->getDegreeConflict(), (int)expected[n].size()) << n;
  }
}

// Cutting a graph down to some of its nodes gives the graph built from the wires of those nodes
// alone: the same shape ids, the edges among them renumbered, every kept node back in the graph.
TEST(myGraph, KeepOnlyMatchesTheGraphOfTheKeptWires) {
  std::mt19937 rng(5);
  std::bernoulli_distribution keep(0.6);
  for (int round = 0; round < 100; ++round) {
    // Sizes cycle from 1 to 12 nodes. Every third node is hidden first, to check that keepOnly
    // makes every kept node active again.
    const int count = 1 + round % 12;
    WireSet set(count, randomEdges(rng, count, 0.4));
    myGraph graph(set.wires);
    std::vector<int> nodes;
    for (int i = 0; i < count; ++i) {
      if (i % 3 == 0) graph.m_nodes[i]->m_bInGraph = false;  // hidden nodes may be kept too
      if (keep(rng)) {
        nodes.push_back(i);
      } else {
        // Dropped wires leave the DG, so building from set.wires afterwards gives the graph of the
        // kept wires alone.
        set.wires[i]->setNeedInDG(false);
      }
    }
    graph.keepOnly(nodes);
    // Node k of both graphs is the k-th kept wire, because nodes are pushed in ascending order.
    const myGraph want(set.wires);
    ASSERT_EQ(graph.m_nodes.size(), want.m_nodes.size()) << "round " << round;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const myNode& got = *graph.m_nodes[k];
      const myNode& expected = *want.m_nodes[k];
      EXPECT_EQ(got.m_id, (int)k);
      EXPECT_EQ(got.getShapeId(), expected.getShapeId());
      EXPECT_TRUE(got.m_bInGraph);
      EXPECT_EQ(got.m_conflictNeighbors, expected.m_conflictNeighbors) << "round " << round << " node " << k;
      EXPECT_EQ(got.getDegreeConflict(), expected.getDegreeConflict());
    }
  }
}

TEST(myGraph, AddConflictEdgeRejectsNodesOutOfRange) {
  // Each pair has one end outside [0, 3).
  const std::vector<std::pair<int, int>> cases = {{-1, 0}, {0, 3}, {3, 0}, {1, -2}};
  for (auto [a, b] : cases) {
    auto graph = makeGraph(3, {});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(graph->addConflictEdge(a, b));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in addConflictEdge(" + std::to_string(a) + ", " +
                                                          std::to_string(b) + "), m_nodes.size() = 3\n");
    // A rejected call must leave no half-added edge.
    for (myNode* node : graph->m_nodes) EXPECT_TRUE(node->m_conflictNeighbors.empty());
  }
}

TEST(myGraph, PowerRailNeighboursCountOnce) {
  // Node 0 has four neighbours, two of them rails. Counted once, the rails make its preVdd degree
  // 2 + 1 = 3; hiding node 4 lowers it to 2. Ids outside the graph give 0.
  auto graph = makeGraph(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  graph->m_nodes[1]->setIsVdd(true);
  graph->m_nodes[2]->setIsVdd(true);
  EXPECT_EQ(graph->getDegreeConflictPreVdd(0), 3);
  graph->m_nodes[4]->m_bInGraph = false;
  EXPECT_EQ(graph->getDegreeConflictPreVdd(0), 2);
  EXPECT_EQ(graph->getDegreeConflictPreVdd(5), 0);
  EXPECT_EQ(graph->getDegreeConflictPreVdd(-1), 0);
}

TEST(myGraph, HideNodeRecordsIsolatedNeighboursFirst) {
  // Hiding node 0 leaves node 1 with no neighbours, so node 1 is recorded before node 0. Node 2
  // keeps its edge to node 3. A second hide of node 0 returns false and records nothing.
  auto graph = makeGraph(4, {{0, 1}, {0, 2}, {2, 3}});
  std::vector<int> removed;
  EXPECT_TRUE(graph->hideNode(0, removed));
  EXPECT_EQ(removed, (std::vector<int>{1, 0}));
  EXPECT_FALSE(graph->isActive(1));
  EXPECT_TRUE(graph->isActive(2));
  EXPECT_EQ(graph->m_nodes[2]->getDegreeConflict(), 1);
  EXPECT_FALSE(graph->hideNode(0, removed));
  EXPECT_EQ(removed, (std::vector<int>{1, 0}));
  EXPECT_FALSE(graph->isActive(4));
}

TEST(myGraph, IterVertexRemoval) {
  struct Case {
    std::string name;
    int count;
    Edges edges;
    std::vector<int> rails;
    bool preVdd;
    std::vector<int> order;
    std::set<int> remaining;
  };
  // Node 0 has one conflict more than it keeps after node 3 goes, so it only qualifies on the pass
  // after node 3's removal.
  Edges twoPass = {{0, 1}, {0, 2}, {0, 3}};
  for (auto e : clique({1, 2, 4, 5})) twoPass.push_back(e);
  // Chain trace: node 0 goes, then node 1. Hiding node 2 isolates node 3, which is recorded first,
  // giving 0, 1, 3, 2. With preVdd the two rails count as one, so node 0 qualifies at once and its
  // three isolated neighbours precede it. Without preVdd its full degree of 3 keeps it until nodes
  // 1 and 2 are gone.
  const std::vector<Case> cases = {
      {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, {}, true, {0, 1, 3, 2}, {}},
      {"cycle", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {}, true, {0, 1, 3, 2}, {}},
      {"K4 survives", 4, clique({0, 1, 2, 3}), {}, true, {}, {0, 1, 2, 3}},
      {"second pass", 6, twoPass, {}, true, {3, 0}, {1, 2, 4, 5}},
      {"two rails count once", 4, {{0, 1}, {0, 2}, {0, 3}}, {1, 2}, true, {1, 2, 3, 0}, {}},
      {"rails count fully without preVdd", 4, {{0, 1}, {0, 2}, {0, 3}}, {1, 2}, false, {1, 2, 0, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = makeGraph(c.count, c.edges);
    for (int r : c.rails) graph->m_nodes[r]->setIsVdd(true);
    const Removal result = runRemoval(*graph, c.preVdd);
    EXPECT_EQ(result.order, c.order);
    EXPECT_EQ(result.remaining, c.remaining);
  }
}

// Full passes in index order, as the removal is defined.
Removal referenceRemoval(myGraph& graph, bool preVdd) {
  Removal result;
  // Repeats full index-order passes until a pass hides nothing.
  for (bool removed = true; removed;) {
    removed = false;
    for (int j = 0; j < (int)graph.m_nodes.size(); ++j) {
      if (!graph.isActive(j)) continue;
      const int degree = preVdd ? graph.getDegreeConflictPreVdd(j) : graph.m_nodes[j]->getDegreeConflict();
      // hideNode comes first in the expression so short-circuiting never skips the call.
      if (degree < NUM_COLORS) removed = graph.hideNode(j, result.order) || removed;
    }
  }
  for (int j = 0; j < (int)graph.m_nodes.size(); ++j)
    if (graph.isActive(j)) result.remaining.insert(j);
  return result;
}

TEST(myGraph, IterVertexRemovalMatchesFullPasses) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(1, 16);
  std::uniform_real_distribution<double> density(0.1, 0.7);
  std::bernoulli_distribution rail(0.2);
  for (int round = 0; round < 400; ++round) {
    const int count = size(rng);
    const Edges edges = randomEdges(rng, count, density(rng));
    const Edges stitches = randomEdges(rng, count, 0.1);
    std::vector<bool> rails(count);
    for (int i = 0; i < count; ++i) rails[i] = rail(rng);
    // Rounds alternate preVdd. Stitch edges are present in both graphs, while the reference counts
    // only conflict degree.
    const bool preVdd = round % 2 == 0;
    // Removal hides nodes in place, so each side gets its own identical graph.
    auto build = [&] {
      auto graph = makeGraph(count, edges);
      for (auto [a, b] : stitches) addStitchEdge(*graph, a, b);
      for (int i = 0; i < count; ++i) graph->m_nodes[i]->setIsVdd(rails[i]);
      return graph;
    };
    auto graph = build();
    auto reference = build();
    const Removal got = runRemoval(*graph, preVdd);
    const Removal want = referenceRemoval(*reference, preVdd);
    ASSERT_EQ(got.order, want.order) << "round " << round;
    ASSERT_EQ(got.remaining, want.remaining) << "round " << round;
  }
}

// The recursive lowpoint search exactly as defined, over the union of both neighbour sets.
struct ReferenceBiconnect {
  // Starts a search from each unvisited node in index order and passes 0 as the parent of every
  // root.
  explicit ReferenceBiconnect(const myGraph& graph) : graph(graph) {
    const size_t count = graph.m_nodes.size();
    visited.assign(count, false);
    discovery.assign(count, 0);
    low.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
      if (!visited[i]) visit((int)i, 0);
  }

  void visit(int v, int p) {
    // discovery and low share one counter. A node with no neighbours of either kind becomes a
    // block of its own shape.
    discovery[v] = low[v] = counter++;
    visited[v] = true;
    // Merging the sets into a std::set visits neighbours in ascending id order, which fixes the
    // order in which blocks and articulations are produced.
    std::set<int> neighbours(graph.m_nodes[v]->m_conflictNeighbors.begin(), graph.m_nodes[v]->m_conflictNeighbors.end());
    neighbours.insert(graph.m_nodes[v]->m_stitchNeighbors.begin(), graph.m_nodes[v]->m_stitchNeighbors.end());
    if (neighbours.empty()) {
      components.push_back({shape(v)});
      return;
    }
    for (int w : neighbours) {
      if (!visited[w]) {
        edges.push({v, w});
        visit(w, v);
        low[v] = std::min(low[v], low[w]);
        // When w's subtree reaches nothing above v, v separates it. Edges are popped down to and
        // including the tree edge (v, w), and that set is the block. Node 0 is never recorded,
        // while any other node, a later root included, is recorded once for each child that
        // qualifies, so repeats can occur.
        if (low[w] >= discovery[v]) {
          if (v != 0) articulations.push_back(shape(v));
          std::set<int> component;
          while (discovery[edges.top().first] > discovery[v]) {
            component.insert({shape(edges.top().first), shape(edges.top().second)});
            edges.pop();
          }
          component.insert({shape(edges.top().first), shape(edges.top().second)});
          edges.pop();
          components.push_back(component);
        }
      } else if (discovery[w] < discovery[v] && w != p) {
        edges.push({v, w});
        low[v] = std::min(low[v], discovery[w]);
      }
    }
  }

  // Results are kept as shape ids, so with base 100 they are checked in shape ids rather than node
  // ids.
  int shape(int v) const { return graph.m_nodes[v]->getShapeId(); }

  const myGraph& graph;
  std::vector<bool> visited;
  std::vector<int> discovery, low;
  std::stack<std::pair<int, int>> edges;
  int counter = 0;
  std::vector<int> articulations;
  std::vector<std::set<int>> components;
};

TEST(myGraph, BiConnectMatchesTheRecursiveSearch) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> size(1, 14);
  std::uniform_real_distribution<double> density(0.05, 0.5);
  for (int round = 0; round < 400; ++round) {
    const int count = size(rng);
    auto graph = makeGraph(count, randomEdges(rng, count, density(rng)), 100);
    for (auto [a, b] : randomEdges(rng, count, 0.15)) addStitchEdge(*graph, a, b);
    graph->biConnectCompute();
    const ReferenceBiconnect reference(*graph);
    // Compared as vectors, so order and repeats must match too.
    ASSERT_EQ(graph->m_articulations, reference.articulations) << "round " << round;
    std::vector<std::set<int>> blocks;
    for (const std::vector<int>& block : graph->m_biComponents) {
      // A sorted block whose set has the same size holds no repeated shape.
      EXPECT_TRUE(std::is_sorted(block.begin(), block.end()));
      blocks.emplace_back(block.begin(), block.end());
      EXPECT_EQ(blocks.back().size(), block.size());
    }
    ASSERT_EQ(blocks, reference.components) << "round " << round;
  }
}

TEST(myGraph, ArticulationRule) {
  struct Case {
    std::string name;
    int count;
    Edges edges;
    std::vector<int> articulations;
  };
  // In the second case the shared node is 0, which is never marked, so that list is empty.
  Edges twoBlocks = clique({0, 1, 2, 3});
  for (auto e : clique({3, 4, 5, 6})) twoBlocks.push_back(e);
  Edges twoBlocksAtZero = clique({0, 1, 2, 3});
  for (auto e : clique({0, 4, 5, 6})) twoBlocksAtZero.push_back(e);
  const std::vector<Case> cases = {
      {"two K4 sharing node 3", 7, twoBlocks, {3}},
      {"two K4 sharing node 0", 7, twoBlocksAtZero, {}},
      {"K4", 4, clique({0, 1, 2, 3}), {}},
      // The root of a second DFS tree is marked by its first child.
      {"edge apart from node 0", 3, {{1, 2}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = makeGraph(c.count, c.edges);
    graph->biConnectCompute();
    EXPECT_EQ(graph->m_articulations, c.articulations);
  }
}

TEST(myGraph, BiConnectOnALongChainDoesNotExhaustTheCallStack) {
  // A search with one nested call per node, like the reference, would go 200000 frames deep here.
  const int count = 200000;
  Edges chain;
  for (int i = 0; i + 1 < count; ++i) chain.push_back({i, i + 1});
  auto graph = makeGraph(count, chain);
  graph->biConnectCompute();
  // Every inner node cuts the chain; node 0 is never marked and the far end has no child.
  EXPECT_EQ(graph->m_articulations.size(), (size_t)count - 2);
  EXPECT_EQ(graph->m_biComponents.size(), (size_t)count - 1);
  // The first mark comes from the deepest qualifying node, the far end's parent, at index count -
  // 2.
  EXPECT_EQ(graph->m_articulations.front(), count - 2);
}

}  // namespace
