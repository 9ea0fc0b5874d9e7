/*
 * Builds and trims the layout records: a box puts its corners in order and starts unlinked, and a
 * wire copies its real boxes and pieces into per-wire blocks and points its box lists into them.
 * The release methods swap vectors with empty ones, so their capacity is freed too, not just their
 * size.
 */
#include "layout/myShape.h"

#include <utility>

myBox::myBox(int x1, int y1, int x2, int y2) : vLib::vBox(x1, y1, x2, y2) { init(); }

void myBox::init() {
  // Corners are put in order, so (5, 0, 2, 3) becomes x1 2, y1 0, x2 5, y2 3.
  if (m_x1 > m_x2) std::swap(m_x1, m_x2);
  if (m_y1 > m_y2) std::swap(m_y1, m_y2);
  m_tmpId = -1;
  m_lgId = -1;
  m_bNeedInDG = true;
  m_parentBox = nullptr;
  m_myShape = nullptr;
  m_superShape = nullptr;
}

std::vector<myBox*> myBox::splitBoxes() const {
  std::vector<myBox*> pieces;
  // A box not yet linked to a wire has no pieces.
  if (m_myShape == nullptr) return pieces;
  for (myBox* piece : m_myShape->m_myBoxes) {
    if (piece->m_parentBox == this) pieces.push_back(piece);
  }
  return pieces;
}

myShape::myShape(int x1, int y1, int x2, int y2) : vLib::vShape(x1, y1, x2, y2) {}

namespace {

// Appends copies of boxes to store and points list at every box of it, each linked to wire.
void appendBoxes(const std::vector<myBox>& boxes, myShape* wire, std::vector<myBox>& store, std::vector<myBox*>& list) {
  // Inserting may reallocate the block, so pointers into it taken before the call may no longer be
  // valid; the whole list is rebuilt and every box relinked.
  store.insert(store.end(), boxes.begin(), boxes.end());
  list.clear();
  list.reserve(store.size());
  for (myBox& box : store) {
    box.setMyShape(wire);
    list.push_back(&box);
  }
}

}  // namespace

void myShape::setRealBoxes(const std::vector<myBox>& boxes) { appendBoxes(boxes, this, m_realBoxStore, m_realBoxes); }

void myShape::addPieces(const std::vector<myBox>& pieces) { appendBoxes(pieces, this, m_pieceStore, m_myBoxes); }

void myShape::releaseGeometry() {
  std::vector<myBox*>().swap(m_realBoxes);
  std::vector<myBox*>().swap(m_myBoxes);
  std::vector<myBox>().swap(m_realBoxStore);
  std::vector<myBox>().swap(m_pieceStore);
  std::vector<vLib::vPoint>().swap(m_vpoints);
  m_conflictShapes.release();
  m_sushapes.release();
}

void myShape::releaseRelations() {
  std::vector<myBox*>().swap(m_realBoxes);
  std::vector<myBox>().swap(m_realBoxStore);
  std::vector<vLib::vPoint>().swap(m_vpoints);
  m_conflictShapes.release();
  m_sushapes.release();
  // The real boxes are freed above, so each piece's parent link is cleared rather than left
  // pointing into the released block.
  for (myBox* piece : m_myBoxes) {
    piece->m_parentBox = nullptr;
    piece->m_touchBoxes.release();
    piece->m_conflictBoxes.release();
  }
}

void myShape::setNeedInDG(bool b) {
  m_bNeedInDG = b;
  // Pieces in m_myBoxes keep their own flag.
  for (myBox* box : m_realBoxes) box->setNeedInDG(b);
}
