/*
 * Defines Kerfel's end-cut generation and search as doing nothing or failing; only getEndcut looks
 * candidates up.
 */
#include "Kerfel.h"

#include <algorithm>

std::pair<int, int> getNum2Num3(int, int, int, int) { return {0, 0}; }
void Kerfel::generateEndCuts_new() {}
bool Kerfel::findEndCut(shapeEdge*, shapeEdge*, int&, int&, int&, int&) { return false; }
bool Kerfel::isEndCutOK(int, int, int, int) { return false; }
// The map key is the ordered pair, so (5, 3) and (3, 5) find the same candidate; equal ids or a
// component beyond the maps give null.
Endcut* Kerfel::getEndcut(int component, int id1, int id2) {
  if (id1 == id2 || component >= (int)m_endCutMaps.size()) return nullptr;
  const auto& cuts = m_endCutMaps[component];
  const auto found = cuts.find(std::minmax(id1, id2));
  return found == cuts.end() ? nullptr : found->second;
}
