#include "mpi/ComponentShares.h"

#include <algorithm>
#include <numeric>

std::vector<int> ranksBySize(const std::vector<std::size_t>& sizes, int ranks) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  // Every component counts one more than its size, so that empty ones are spread too.
  std::vector<std::size_t> work((std::size_t)std::max(ranks, 1), 0);
  std::vector<int> owner(sizes.size(), 0);
  for (const std::size_t c : order) {
    const int least = (int)(std::min_element(work.begin(), work.end()) - work.begin());
    owner[c] = least;
    work[least] += sizes[c] + 1;
  }
  return owner;
}
