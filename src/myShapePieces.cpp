// Neighbour links of a wire's pieces, rebuilt from both sides so that they stay symmetric.
#include <climits>
#include <cstddef>

#include "global.h"
#include "myShape.h"

void myShape::connectTouchBoxes() {
  for (myBox* piece : m_myBoxes) piece->m_touchBoxes.clear();
  for (std::size_t j = 0; j < m_myBoxes.size(); ++j)
    for (std::size_t k = j + 1; k < m_myBoxes.size(); ++k)
      if (m_myBoxes[j]->overlaps(*m_myBoxes[k], true)) {
        m_myBoxes[j]->m_touchBoxes.insert(m_myBoxes[k]);
        m_myBoxes[k]->m_touchBoxes.insert(m_myBoxes[j]);
      }
}

void myShape::connectDPLBoxes() {
  for (myBox* piece : m_myBoxes) piece->m_conflictBoxes.clear();
  const int cap = MINDPLDIST <= INT_MAX / 2 ? 2 * MINDPLDIST : INT_MAX;
  for (myShape* neighbour : m_conflictShapes) {
    // A neighbour removed from the decomposition graph has no pieces: its real boxes stand in.
    const std::vector<myBox*>& candidates =
        neighbour->m_myBoxes.empty() ? neighbour->m_realBoxes : neighbour->m_myBoxes;
    for (myBox* candidate : candidates)
      for (myBox* piece : m_myBoxes)
        if (vLib::box2BoxDist(*piece, *candidate, cap) < MINDPLDIST) {
          piece->m_conflictBoxes.insert(candidate);
          candidate->m_conflictBoxes.insert(piece);
        }
  }
}
