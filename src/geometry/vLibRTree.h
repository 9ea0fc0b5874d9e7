#pragma once
// Typed R-tree over objects with x1(), y1(), x2(), y2(). A search returns the tree's own result
// vector: it is valid until the next search of the same tree, so a caller that searches this
// tree again while walking a result must copy it first. Trees share nothing, so different trees
// may be searched from different threads. The tree does not own what it indexes.
#include <memory>
#include <vector>

#include "geometry/RTree.h"
#include "geometry/vLibShape.h"

namespace vLib {

template <class T>
class vLibRTree {
 public:
  void insert(T* obj) {
    const RtreeRect rect(obj->x1(), obj->y1(), obj->x2(), obj->y2());
    m_tree->Insert(rect.min, rect.max, obj);
  }
  void clear() { m_tree = std::make_unique<Tree>(); }

  // The caller supplies x1 <= x2 and y1 <= y2.
  std::vector<T*>& search(int x1, int y1, int x2, int y2) {
    m_searchResult.clear();
    const RtreeRect rect(x1, y1, x2, y2);
    m_tree->Search(rect.min, rect.max, collect, &m_searchResult);
    return m_searchResult;
  }
  std::vector<T*>& search(const vBox* box) { return search(box->x1(), box->y1(), box->x2(), box->y2()); }

 private:
  static bool collect(T* obj, void* result) {
    static_cast<std::vector<T*>*>(result)->push_back(obj);
    return true;
  }

  using Tree = RTree<T*, int, 2, float, 8, 4>;
  std::unique_ptr<Tree> m_tree = std::make_unique<Tree>();
  std::vector<T*> m_searchResult;
};

}  // namespace vLib
