#pragma once
// A set kept as a sorted vector: the ordered, duplicate-free iteration of std::set (for pointers,
// ascending address) at the cost of one element per member instead of a separately allocated
// tree node. It holds the neighbour sets of the layout records, of which a large layout has
// millions, most with a handful of members. An insertion moves the members after it, so the
// set suits tens to thousands of members; insertions in ascending order only append, and a range
// of members is inserted in one sort and merge.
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
  template <class InputIt>
  vFlatSet(InputIt first, InputIt last) {
    insert(first, last);
  }

  iterator begin() const { return m_members.begin(); }
  iterator end() const { return m_members.end(); }
  size_type size() const { return m_members.size(); }
  bool empty() const { return m_members.empty(); }
  void clear() { m_members.clear(); }
  void release() { std::vector<T>().swap(m_members); }  // cleared, its memory given back

  std::pair<iterator, bool> insert(const T& value) {
    if (m_members.empty() || Compare()(m_members.back(), value)) {
      m_members.push_back(value);
      return {m_members.end() - 1, true};
    }
    const auto at = std::lower_bound(m_members.begin(), m_members.end(), value, Compare());
    if (!Compare()(value, *at)) return {at, false};
    return {m_members.insert(at, value), true};
  }
  // Many members at once, in any order: sorted and merged in O((n + k) log k) instead of
  // moving the members once per value.
  template <class InputIt>
  void insert(InputIt first, InputIt last) {
    const std::size_t old = m_members.size();
    m_members.insert(m_members.end(), first, last);
    const auto middle = m_members.begin() + (std::ptrdiff_t)old;
    std::sort(middle, m_members.end(), Compare());
    // The merge takes a buffer of its own: not needed when the new members all come after the old.
    if (middle != m_members.begin() && middle != m_members.end() && Compare()(*middle, *(middle - 1)))
      std::inplace_merge(m_members.begin(), middle, m_members.end(), Compare());
    const auto equivalent = [](const T& a, const T& b) { return !Compare()(a, b) && !Compare()(b, a); };
    m_members.erase(std::unique(m_members.begin(), m_members.end(), equivalent), m_members.end());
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

// Inserts every link (owner, member) into the owner's set, one sorted range per owner, and
// empties the list: links gathered over many owners cost a sort instead of one move of an
// owner's members per link. `members` is a buffer, to be kept by callers that insert often.
template <class Owner, class T, class Compare>
void insertLinks(std::vector<std::pair<Owner*, T>>& links, vFlatSet<T, Compare> Owner::*set, std::vector<T>& members) {
  std::sort(links.begin(), links.end(), [](const std::pair<Owner*, T>& a, const std::pair<Owner*, T>& b) {
    return std::less<Owner*>()(a.first, b.first);
  });
  for (auto first = links.begin(); first != links.end();) {
    Owner* owner = first->first;
    members.clear();
    for (; first != links.end() && first->first == owner; ++first) members.push_back(first->second);
    (owner->*set).insert(members.begin(), members.end());
  }
  links.clear();
}

template <class Owner, class T, class Compare>
void insertLinks(std::vector<std::pair<Owner*, T>>& links, vFlatSet<T, Compare> Owner::*set) {
  std::vector<T> members;
  insertLinks(links, set, members);
}

}  // namespace vLib
