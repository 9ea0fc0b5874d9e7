#pragma once
// Layout records: a rectangle of a wire (myBox) and a wire (myShape).
#include <vector>

#include "geometry/vLibFlatSet.h"
#include "geometry/vLibShape.h"

class myShape;
class mySuperShape;
namespace vLib {
class vBoxGridCache;
}

// A real box of a wire (from polygon conversion) or a piece cut from one (projection).
class myBox : public vLib::vBox {
 public:
  myBox(int x1, int y1, int x2, int y2);
  void init();

  void setNeedInDG(bool b) { m_bNeedInDG = b; }
  bool getNeedInDG() const { return m_bNeedInDG; }
  void setMyShape(myShape* s) { m_myShape = s; }
  myShape* getMyShape() const { return m_myShape; }
  void setLgId(int id) { m_lgId = id; }
  int getLgId() const { return m_lgId; }
  void setTmpId(int id) { m_tmpId = id; }
  int getTmpId() const { return m_tmpId; }
  // On a real box: its pieces in cutting order, the pieces of its wire that were cut from it.
  std::vector<myBox*> splitBoxes() const;

  myBox* m_parentBox = nullptr;       // on a piece: the real box it was cut from
  myShape* m_myShape = nullptr;       // the wire the box belongs to
  mySuperShape* m_superShape = nullptr;  // on a piece: its super-shape, as the last node relation pass found it
  vLib::vFlatSet<myBox*> m_touchBoxes;     // boxes of the same wire that overlap or touch it
  vLib::vFlatSet<myBox*> m_conflictBoxes;  // boxes of other wires closer than the spacing
  int m_tmpId = -1;
  int m_lgId = -1;                    // on a piece: running number inside its component
  bool m_bNeedInDG = true;
};

// One input wire. Owns its real boxes and its pieces, each kind held in one block; every other
// pointer is non-owning.
class myShape : public vLib::vShape {
 public:
  myShape(int x1, int y1, int x2, int y2);

  // Both append copies linked to the wire; the boxes appended before move with them, so the
  // pointers to them are renewed.
  void setRealBoxes(const std::vector<myBox>& boxes);
  void addPieces(const std::vector<myBox>& pieces);
  void setNeedInDG(bool b);                            // also on every real box
  // Drops the boxes, pieces, outline and neighbour sets: a run that writes no result file and
  // completes no set-aside wire no longer reads them once its models are built.
  void releaseGeometry();
  // Drops what the end-cut stage does not read: the real boxes, the vertex list and the
  // neighbour sets of the wire and its pieces; the pieces' rectangles stay.
  void releaseRelations();

  int getWireId() const { return m_wireId; }
  void setWireId(int id) { m_wireId = id; }
  int getCmpId() const { return m_cmpId; }
  void setCmpId(int id) { m_cmpId = id; }
  int getLgId() const { return m_lgId; }
  void setLgId(int id) { m_lgId = id; }
  int getTmpId() const { return m_tmpId; }
  void setTmpId(int id) { m_tmpId = id; }
  bool getIsVDDGND() const { return m_bIsVDDGND; }
  void setIsVDDGND(bool b) { m_bIsVDDGND = b; }
  bool getArticulate() const { return m_bArticulate; }
  void setArticulate(bool b) { m_bArticulate = b; }
  bool getNeedInDG() const { return m_bNeedInDG; }

  void connectTouchBoxes();
  // Links the pieces with the boxes of conflicting wires closer than spacing.
  void connectDPLBoxes(int spacing);
  // The same, with the grids of long box lists kept in `grids` across the wires of a component.
  void connectDPLBoxes(vLib::vBoxGridCache& grids, int spacing);
  // Adds the links of the pieces with the boxes of conflicting wires, both ways, to those already
  // there. With laterOnly a neighbour with pieces placed before this wire in its component (a
  // lower lgId) is left out: conflicts are symmetric, so its own call made these links.
  void linkCloseNeighbourBoxes(vLib::vBoxGridCache& grids, int spacing, bool laterOnly);

  std::vector<myBox*> m_realBoxes;          // into m_realBoxStore
  std::vector<myBox*> m_myBoxes;            // into m_pieceStore: pieces after stitch splitting
  vLib::vFlatSet<myShape*> m_conflictShapes;     // symmetric wire conflicts
  vLib::vFlatSet<mySuperShape*> m_sushapes;      // super-shapes built from this wire
  int m_wireId = -1;
  int m_cmpId = -1;
  int m_lgId = -1;
  int m_tmpId = -1;
  bool m_bNeedInDG = true;
  bool m_bArticulate = false;
  bool m_bIsVDDGND = false;

 private:
  // The boxes themselves: one allocation per wire and kind instead of one per box.
  std::vector<myBox> m_realBoxStore;
  std::vector<myBox> m_pieceStore;
};
