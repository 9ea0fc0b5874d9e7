// Conflict and stitch pair sets: one set of (smaller, larger) node numbers per graph.
#include "run/Kerfel.h"

void Kerfel::generateConflictSets() {
  m_conflictSets.assign(m_DGs.size(), PairSet());
  for (size_t c = 0; c < m_DGs.size(); ++c) initConflictSet(m_DGs[c], m_conflictSets[c], false);
}

void Kerfel::generateStitchSets() {
  m_stitchSets.assign(m_DGs.size(), PairSet());
  for (size_t c = 0; c < m_DGs.size(); ++c) initStitchSet(m_DGs[c], m_stitchSets[c], false);
}
