#pragma once
// An end-cut candidate of one conflict pair: one or a few rectangles of free space between
// the two super-shapes, and the candidates it may not be placed together with.
#include <vector>

#include "geometry/vLibShape.h"

class Endcut {
 public:
  Endcut() = default;
  Endcut(const Endcut&) = delete;
  Endcut& operator=(const Endcut&) = delete;

  int x1() const { return m_x1; }
  int y1() const { return m_y1; }
  int x2() const { return m_x2; }
  int y2() const { return m_y2; }
  bool getUse() const { return m_bUse; }
  void setUse(bool b) { m_bUse = b; }
  int getUnqId() const { return m_unqId; }
  void setUnqId(int id) { m_unqId = id; }
  int getCompId() const { return m_compId; }
  void setCompId(int id) { m_compId = id; }
  int getLocalId() const { return m_localId; }
  void setLocalId(int id) { m_localId = id; }
  int getWireId1() const { return m_wireId1; }
  void setWireId1(int id) { m_wireId1 = id; }
  int getWireId2() const { return m_wireId2; }
  void setWireId2(int id) { m_wireId2 = id; }

  void addBox(const vLib::vBox& box) { m_boxes.push_back(box); }
  std::vector<vLib::vBox>::iterator getBoxIterBegin() { return m_boxes.begin(); }
  std::vector<vLib::vBox>::iterator getBoxIterEnd() { return m_boxes.end(); }
  void addCfltCut(Endcut* cut) { m_cfltCuts.push_back(cut); }
  std::vector<Endcut*>::iterator getCfltIterBegin() { return m_cfltCuts.begin(); }
  std::vector<Endcut*>::iterator getCfltIterEnd() { return m_cfltCuts.end(); }

  void updateBound();
  int getDist(Endcut* other) const;  // INT_MAX when either side has no rectangle

  int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  bool m_bUse = false;
  int m_unqId = -1;
  int m_compId = -1;
  int m_localId = -1;
  int m_wireId1 = -1;  // DG ids of the conflict pair, the smaller first
  int m_wireId2 = -1;
  std::vector<vLib::vBox> m_boxes;
  std::vector<Endcut*> m_cfltCuts;
};
