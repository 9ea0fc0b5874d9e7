#include <vector>

#include "run/Design.h"
#include "wiregraph/myGraph.h"
#include "geometry/vLibCheck.h"

// Per component: the low-degree removal on its wire graph, then the articulations of what
// remains, found on the same graph cut down to the remaining nodes (the wires left in the
// decomposition graph, with their conflicts among themselves).
void Design::lgSimplification() {
  if (m_simLg <= 1) return;
  std::vector<int> remaining, removed;
  for (WireList& lg : m_LGs) {
    myGraph graph(lg);
    graph.iterVertexRemoval(remaining, removed, m_bPreVdd, m_rules.numColors);
    vCheck(removed.size() <= lg.size(), "Design");
    // A node stands for the wire at position (shape id) of the list.
    for (int a : removed) {
      myShape* wire = lg[graph.m_nodes[a]->getShapeId()];
      wire->setNeedInDG(false);
      const int wire_id = wire->getWireId();
      m_removedStack.push(wire_id);
      vCheck(m_Metals[wire_id]->getWireId() == wire_id, "Design");
    }
    for (int a : remaining) lg[graph.m_nodes[a]->getShapeId()]->setNeedInDG(true);
    graph.keepOnly(remaining);
    graph.biConnectCompute();
    for (int s : graph.m_articulations) lg[s]->setArticulate(true);
  }
}
