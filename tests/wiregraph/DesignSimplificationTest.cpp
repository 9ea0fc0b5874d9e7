#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/LayoutFixture.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// One component of count wires with the given conflicts, set up as the relation stage leaves it.
struct ConflictLayout : TestLayout {
  ConflictLayout(int count, const Edges& conflicts) {
    for (int i = 0; i < count; ++i) addWire({myBox(1000 * i, 0, 1000 * i + 100, 20)});
    for (auto [a, b] : conflicts) {
      wire(a)->m_conflictShapes.insert(wire(b));
      wire(b)->m_conflictShapes.insert(wire(a));
    }
    design.m_LGs = {design.m_Metals};
    for (int i = 0; i < count; ++i) wire(i)->setLgId(i);
  }
  myShape* wire(int i) { return design.m_Metals[i]; }

  std::set<int> kept() {
    std::set<int> ids;
    for (myShape* w : design.m_Metals)
      if (w->getNeedInDG()) ids.insert(w->getWireId());
    return ids;
  }
  std::set<int> articulate() {
    std::set<int> ids;
    for (myShape* w : design.m_Metals)
      if (w->getArticulate()) ids.insert(w->getWireId());
    return ids;
  }
};

Edges clique(const std::vector<int>& nodes) {
  Edges edges;
  for (size_t i = 0; i < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size(); ++j) edges.push_back({nodes[i], nodes[j]});
  return edges;
}

Edges join(Edges a, const Edges& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DesignSimplification, RemovesLowDegreeWiresAndMarksArticulations) {
  struct Case {
    std::string name;
    int count;
    Edges edges;
    std::set<int> kept;
    std::set<int> articulate;
  };
  const std::vector<Case> cases = {
      {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, {}, {}},
      {"cycle", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, {}, {}},
      {"K4", 4, clique({0, 1, 2, 3}), {0, 1, 2, 3}, {}},
      {"two K4 sharing wire 3", 7, join(clique({0, 1, 2, 3}), clique({3, 4, 5, 6})), {0, 1, 2, 3, 4, 5, 6}, {3}},
      {"two K4 sharing wire 0", 7, join(clique({0, 1, 2, 3}), clique({0, 4, 5, 6})), {0, 1, 2, 3, 4, 5, 6}, {}},
      // Wire 0 hangs off the blocks and goes; the rebuilt graph starts at wire 1, and the
      // shared wire is still found by its position in the list.
      {"removed pendant before two K4", 8, join({{0, 1}}, join(clique({1, 2, 3, 4}), clique({4, 5, 6, 7}))),
       {1, 2, 3, 4, 5, 6, 7}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConflictLayout layout(c.count, c.edges);
    layout.design.lgSimplification();
    EXPECT_EQ(layout.kept(), c.kept);
    EXPECT_EQ(layout.articulate(), c.articulate);
    for (myShape* w : layout.design.m_Metals) EXPECT_EQ(w->m_realBoxes[0]->getNeedInDG(), w->getNeedInDG());
  }
}

TEST(DesignSimplification, RecordsTheRemovalOrderPerComponent) {
  // Two components: a chain 0-2-4 and the K4 1, 3, 5, 6.
  ConflictLayout layout(7, join({{0, 2}, {2, 4}}, clique({1, 3, 5, 6})));
  Design& design = layout.design;
  design.m_LGs = {{layout.wire(0), layout.wire(2), layout.wire(4)},
                  {layout.wire(1), layout.wire(3), layout.wire(5), layout.wire(6)}};
  for (const WireList& lg : design.m_LGs)
    for (size_t i = 0; i < lg.size(); ++i) lg[i]->setLgId((int)i);
  design.lgSimplification();

  // The chain goes in the order 0, 4, 2 (wire 2 once isolated); the K4 stays.
  std::vector<int> removed;
  for (auto stack = design.m_removedStack; !stack.empty(); stack.pop()) removed.push_back(stack.top());
  EXPECT_EQ(removed, (std::vector<int>{2, 4, 0}));
  EXPECT_EQ(layout.kept(), (std::set<int>{1, 3, 5, 6}));
}

TEST(DesignSimplification, LowLevelsLeaveEveryWire) {
  for (int level : {0, 1}) {
    SCOPED_TRACE("simlg " + std::to_string(level));
    ConflictLayout layout(4, {{0, 1}, {1, 2}, {2, 3}});
    layout.design.m_simLg = level;
    layout.design.lgSimplification();
    EXPECT_EQ(layout.kept(), (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(layout.design.m_removedStack.empty());
  }
}

// The whole stage on real geometry: four wires close to each other form a K4 and stay; a
// fifth wire near only one of them goes.
TEST(DesignSimplification, AfterWireRelations) {
  TestLayout layout;
  layout.addWire({myBox(0, 0, 50, 50)});
  layout.addWire({myBox(100, 0, 150, 50)});
  layout.addWire({myBox(0, 100, 50, 150)});
  layout.addWire({myBox(100, 100, 150, 150)});
  myShape* lonely = layout.addWire({myBox(260, 0, 300, 20)});
  layout.design.generateLGs();
  layout.design.lgSimplification();
  for (myShape* w : layout.design.m_Metals) EXPECT_EQ(w->getNeedInDG(), w != lonely) << w->getWireId();
}

}  // namespace
