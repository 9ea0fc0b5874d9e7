// Neighbour links of a wire's pieces, rebuilt from both sides so that they stay symmetric.
#include <algorithm>
#include <climits>
#include <cstddef>

#include "run/global.h"
#include "layout/myShape.h"
#include "geometry/vLibBoxGrid.h"

namespace {

// Box lists at least this long (rails with pins, large merged shapes) get a grid.
constexpr std::size_t kGridBoxCount = 16;

// Links every piece with every candidate closer than spacing, both ways. Boxes that close are
// less than spacing apart on both axes, so with a grid of either list only the boxes that meet
// the other box grown by spacing less one are measured. The links are sets, so the order in which
// pairs are visited does not matter.
void linkCloseBoxes(const std::vector<myBox*>& pieces, const vLib::vBoxGrid* pieceGrid,
                    const std::vector<myBox*>& candidates, const vLib::vBoxGrid* candidateGrid, int spacing) {
  const int cap = spacing <= INT_MAX / 2 ? 2 * spacing : INT_MAX;
  const int reach = std::max(0, spacing - 1);
  auto linkIfClose = [cap, spacing](myBox* piece, myBox* candidate) {
    if (vLib::box2BoxDist(*piece, *candidate, cap) >= spacing) return;
    piece->m_conflictBoxes.insert(candidate);
    candidate->m_conflictBoxes.insert(piece);
  };
  if (candidateGrid != nullptr) {
    for (myBox* piece : pieces) {
      candidateGrid->forEachMeeting(vLib::grown(*piece, reach),
                                    [&](std::size_t i) { linkIfClose(piece, candidates[i]); });
    }
  } else if (pieceGrid != nullptr) {
    for (myBox* candidate : candidates) {
      pieceGrid->forEachMeeting(vLib::grown(*candidate, reach),
                                [&](std::size_t i) { linkIfClose(pieces[i], candidate); });
    }
  } else {
    for (myBox* candidate : candidates)
      for (myBox* piece : pieces) linkIfClose(piece, candidate);
  }
}

}  // namespace

void myShape::connectTouchBoxes() {
  for (myBox* piece : m_myBoxes) piece->m_touchBoxes.clear();
  for (std::size_t j = 0; j < m_myBoxes.size(); ++j)
    for (std::size_t k = j + 1; k < m_myBoxes.size(); ++k)
      if (m_myBoxes[j]->overlaps(*m_myBoxes[k], true)) {
        m_myBoxes[j]->m_touchBoxes.insert(m_myBoxes[k]);
        m_myBoxes[k]->m_touchBoxes.insert(m_myBoxes[j]);
      }
}

void myShape::connectDPLBoxes(int spacing) {
  vLib::vBoxGridCache grids(kGridBoxCount);
  connectDPLBoxes(grids, spacing);
}

void myShape::connectDPLBoxes(vLib::vBoxGridCache& grids, int spacing) {
  for (myBox* piece : m_myBoxes) piece->m_conflictBoxes.clear();
  linkCloseNeighbourBoxes(grids, spacing, false);
}

void myShape::linkCloseNeighbourBoxes(vLib::vBoxGridCache& grids, int spacing, bool laterOnly) {
  if (m_myBoxes.empty()) return;
  const vLib::vBoxGrid* pieceGrid = grids.find(m_myBoxes);
  for (myShape* neighbour : m_conflictShapes) {
    // A neighbour removed from the decomposition graph has no pieces: its real boxes stand in.
    const bool hasPieces = !neighbour->m_myBoxes.empty();
    if (laterOnly && hasPieces && neighbour->getLgId() < getLgId()) continue;
    const std::vector<myBox*>& candidates = hasPieces ? neighbour->m_myBoxes : neighbour->m_realBoxes;
    linkCloseBoxes(m_myBoxes, pieceGrid, candidates, grids.find(candidates), spacing);
  }
}
