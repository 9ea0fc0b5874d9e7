#pragma once
// Records made one at a time and dropped all together, kept side by side in blocks of a fixed
// number instead of one heap allocation each. Millions of small records allocated one by one lie
// among the short-lived allocations of the stages that made them; once those are freed, every
// page that still holds a record stays resident. In blocks they keep to pages of their own.
#include <cstddef>
#include <memory>
#include <vector>

namespace vLib {

template <class T, std::size_t kBlockRecords = 4096>
class vRecordPool {
 public:
  // A default-constructed record owned by the pool; its address holds until clear().
  T* make() {
    if (m_blocks.empty() || m_usedInLastBlock == kBlockRecords) {
      m_blocks.push_back(std::make_unique<T[]>(kBlockRecords));
      m_usedInLastBlock = 0;
    }
    return &m_blocks.back()[m_usedInLastBlock++];
  }
  // Destroys every record made.
  void clear() {
    std::vector<std::unique_ptr<T[]>>().swap(m_blocks);
    m_usedInLastBlock = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> m_blocks;
  std::size_t m_usedInLastBlock = 0;
};

}  // namespace vLib
