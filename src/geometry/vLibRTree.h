#pragma once
// Typed R-tree over objects with x1(), y1(), x2(), y2(). A search returns the tree's own result
// vector: it is valid until the next search of the same tree, so a caller that searches this
// tree again while walking a result must copy it first. Trees share nothing, so different trees
// may be searched from different threads. The tree does not own what it indexes.
// Insertions are queued and made, in their order, at the first search after them: the tree is
// the same as if each had been made at once, and a run that never searches it never builds it.
#include <memory>
#include <vector>

#include "geometry/RTree.h"
#include "geometry/vLibShape.h"

namespace vLib {

template <class T>
class vLibRTree {
 public:
  void insert(T* obj) { m_queued.push_back({RtreeRect(obj->x1(), obj->y1(), obj->x2(), obj->y2()), obj}); }
  void clear() {
    m_tree = std::make_unique<Tree>();
    std::vector<Queued>().swap(m_queued);
  }

  // The caller supplies x1 <= x2 and y1 <= y2.
  std::vector<T*>& search(int x1, int y1, int x2, int y2) {
    insertQueued();
    m_searchResult.clear();
    const RtreeRect rect(x1, y1, x2, y2);
    m_tree->ForEachOverlapping(rect.min, rect.max, [this](T* obj) {
      m_searchResult.push_back(obj);
      return true;
    });
    return m_searchResult;
  }
  std::vector<T*>& search(const vBox* box) { return search(box->x1(), box->y1(), box->x2(), box->y2()); }

 private:
  void insertQueued() {
    if (m_queued.empty()) return;
    for (Queued& queued : m_queued) m_tree->Insert(queued.rect.min, queued.rect.max, queued.obj);
    std::vector<Queued>().swap(m_queued);
  }

  struct Queued {
    RtreeRect rect;
    T* obj;
  };

  using Tree = RTree<T*, int, 2, float, 8, 4>;
  std::unique_ptr<Tree> m_tree = std::make_unique<Tree>();
  std::vector<Queued> m_queued;  // in insertion order
  std::vector<T*> m_searchResult;
};

}  // namespace vLib
