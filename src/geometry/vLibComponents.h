#pragma once
// Connected components of the vertices 0 .. n-1 of an undirected graph given edge by edge,
// numbered in the order of their lowest vertex: the numbering a depth-first search over the
// vertices in order gives. A union-find over two index arrays, so that large or many small
// graphs need no adjacency lists.
#include <boost/pending/disjoint_sets.hpp>
#include <cstddef>
#include <vector>

namespace vLib {

class vComponents {
 public:
  explicit vComponents(std::size_t vertexCount)
      : m_rank(vertexCount, 0), m_parent(vertexCount), m_sets(m_rank.data(), m_parent.data()) {
    for (std::size_t v = 0; v < vertexCount; ++v) m_sets.make_set(v);
  }
  vComponents(const vComponents&) = delete;
  vComponents& operator=(const vComponents&) = delete;

  void join(std::size_t a, std::size_t b) { m_sets.union_set(a, b); }

  // Writes the component number of every vertex; returns the number of components.
  int label(std::vector<int>& component) {
    const std::size_t count = m_parent.size();
    component.assign(count, -1);
    std::vector<int> numberOfRoot(count, -1);
    int next = 0;
    for (std::size_t v = 0; v < count; ++v) {
      int& number = numberOfRoot[m_sets.find_set(v)];
      if (number < 0) number = next++;
      component[v] = number;
    }
    return next;
  }

 private:
  std::vector<std::size_t> m_rank;
  std::vector<std::size_t> m_parent;
  boost::disjoint_sets<std::size_t*, std::size_t*> m_sets;
};

}  // namespace vLib
