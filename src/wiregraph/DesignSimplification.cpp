#include "run/Design.h"
#include "wiregraph/myGraph.h"
#include "geometry/vLibCheck.h"

void Design::iterVertexRemoval(std::vector<WireList>& lgs) {
  m_MyStacks_.clear();
  m_MyLists_.clear();
  m_MyStacks_.resize(lgs.size());
  m_MyLists_.resize(lgs.size());
  for (size_t i = 0; i < lgs.size(); ++i) {
    const WireList& lg = lgs[i];
    myGraph graph(lg);
    std::set<int> remaining;
    graph.iterVertexRemoval(remaining, m_MyStacks_[i], m_MyLists_[i], m_bPreVdd, m_rules.numColors);
    vCheck(m_MyLists_[i].size() == m_MyStacks_[i].size(), "Design");
    vCheck(m_MyLists_[i].size() <= lg.size(), "Design");
    // A node stands for the wire at position (shape id) of the list.
    for (int a : m_MyLists_[i]) {
      myShape* wire = lg[graph.m_nodes[a]->getShapeId()];
      wire->setNeedInDG(false);
      const int wire_id = wire->getWireId();
      m_removedStack.push(wire_id);
      vCheck(m_Metals[wire_id]->getWireId() == wire_id, "Design");
    }
    for (int a : remaining) lg[graph.m_nodes[a]->getShapeId()]->setNeedInDG(true);
  }
}

void Design::lgSimplification() {
  if (m_simLg <= 1) return;
  iterVertexRemoval(m_LGs);
  for (WireList& lg : m_LGs) {
    myGraph graph(lg);
    graph.biConnectCompute();
    for (int s : graph.m_articulations) lg[s]->setArticulate(true);
  }
}
