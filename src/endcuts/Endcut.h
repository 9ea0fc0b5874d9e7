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
  // The exclusion list, the local ids of the excluded candidates, is a range of an array kept by
  // the owner of the candidates, one array for all candidates of a component (see
  // layOutExclusions): a growing list per candidate took several times the memory of its entries
  // on large layouts, and ids take half the room of pointers.
  void setCfltCuts(const int* begin, const int* end) {
    m_cfltBegin = begin;
    m_cfltEnd = end;
  }
  const int* getCfltIterBegin() const { return m_cfltBegin; }
  const int* getCfltIterEnd() const { return m_cfltEnd; }

  void updateBound();

  int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  bool m_bUse = false;
  int m_unqId = -1;
  int m_compId = -1;
  int m_localId = -1;
  int m_wireId1 = -1;  // DG ids of the conflict pair, the smaller first
  int m_wireId2 = -1;
  std::vector<vLib::vBox> m_boxes;
  const int* m_cfltBegin = nullptr;
  const int* m_cfltEnd = nullptr;
};

// Lays out the exclusion lists of a component's candidates `cuts` (indexed by local id) one after
// another in `storage`, and points every candidate at its part. `forEachEntry(add)` calls
// add(owner, excluded) with local ids for every entry, each owner's entries in the order of its
// list; it is called twice, to size the lists and to fill them. `storage` must then stay unchanged.
template <class ForEachEntry>
void layOutExclusions(const std::vector<Endcut*>& cuts, ForEachEntry forEachEntry, std::vector<int>& storage) {
  std::vector<std::size_t> next(cuts.size() + 1, 0);  // at first the list sizes, shifted by one
  forEachEntry([&next](int owner, int) { ++next[owner + 1]; });
  for (std::size_t l = 1; l < next.size(); ++l) next[l] += next[l - 1];
  storage.assign(next.back(), -1);
  for (std::size_t l = 0; l < cuts.size(); ++l) cuts[l]->setCfltCuts(storage.data() + next[l], storage.data() + next[l + 1]);
  forEachEntry([&next, &storage](int owner, int excluded) { storage[next[owner]++] = excluded; });
}
