#include <gtest/gtest.h>

#include <vector>

#include "mpi/ComponentShares.h"

TEST(ComponentShares, LargestFirstToTheRankWithTheLeastWork) {
  const struct {
    std::vector<std::size_t> sizes;
    int ranks;
    std::vector<int> owners;
  } cases[] = {
      // 9 to rank 0, 7 to 1, 5 to 2, then 4 to 2 (work 6 < 8 < 10), 1 to 1 (8 < 10 = 10).
      {{5, 9, 1, 7, 4}, 3, {2, 0, 1, 1, 2}},
      // Equal sizes keep their order and go round the ranks; empty components count too.
      {{0, 0, 0, 0}, 2, {0, 1, 0, 1}},
      {{3, 8}, 1, {0, 0}},
      {{}, 4, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ranksBySize(c.sizes, c.ranks), c.owners);
}
