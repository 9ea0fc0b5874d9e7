#pragma once
// A set kept as a sorted vector: the ordered, duplicate-free iteration of std::set (for pointers,
// ascending address) at the cost of one element per member instead of a separately allocated
// tree node. It holds the neighbour sets of the layout records, of which a large layout has
// millions, most with a handful of members. An insertion moves the members after it, so the
// set suits tens to thousands of members; insertions in ascending order only append.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vLib {

template <class T, class Compare = std::less<T>>
class vFlatSet {
 public:
  using value_type = T;
  using key_type = T;
  using size_type = std::size_t;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  vFlatSet() = default;
  vFlatSet(std::initializer_list<T> values) { insert(values.begin(), values.end()); }

  iterator begin() const { return m_members.begin(); }
  iterator end() const { return m_members.end(); }
  size_type size() const { return m_members.size(); }
  bool empty() const { return m_members.empty(); }
  void clear() { m_members.clear(); }

  std::pair<iterator, bool> insert(const T& value) {
    if (m_members.empty() || Compare()(m_members.back(), value)) {
      m_members.push_back(value);
      return {m_members.end() - 1, true};
    }
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), value, Compare());
    if (!Compare()(value, *at)) return {at, false};
    return {m_members.insert(at, value), true};
  }
  template <class InputIt>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) insert(*first);
  }

  iterator find(const T& value) const {
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), value, Compare());
    return at != m_members.end() && !Compare()(value, *at) ? at : m_members.end();
  }
  size_type count(const T& value) const { return find(value) != end() ? 1 : 0; }

  size_type erase(const T& value) {
    const auto at = find(value);
    if (at == end()) return 0;
    m_members.erase(at);
    return 1;
  }

  friend bool operator==(const vFlatSet& a, const vFlatSet& b) { return a.m_members == b.m_members; }
  friend bool operator!=(const vFlatSet& a, const vFlatSet& b) { return !(a == b); }

 private:
  std::vector<T> m_members;
};

}  // namespace vLib
