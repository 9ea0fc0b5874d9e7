#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "geometry/vLibFlatSet.h"

// Same members, same order and same insert results as std::set, also for pointers.
TEST(vFlatSet, BehavesAsAnOrderedSet) {
  std::vector<int> storage(200);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(0, 199);
  std::set<int*> expected;
  vLib::vFlatSet<int*> set;
  for (int i = 0; i < 1000; ++i) {
    int* p = &storage[pick(rng)];
    if (i % 7 == 0) {
      EXPECT_EQ(set.erase(p), expected.erase(p));
      continue;
    }
    EXPECT_EQ(set.insert(p).second, expected.insert(p).second);
    EXPECT_EQ(*set.find(p), p);
  }
  EXPECT_EQ(std::vector<int*>(set.begin(), set.end()), std::vector<int*>(expected.begin(), expected.end()));
  EXPECT_EQ(set.size(), expected.size());
  for (int& v : storage) EXPECT_EQ(set.count(&v), expected.count(&v));
}

TEST(vFlatSet, EmptyAndCleared) {
  vLib::vFlatSet<int> set{3, 1, 2, 3};
  EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(set.find(4), set.end());
  EXPECT_EQ(set.erase(4), 0u);
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.count(1), 0u);
  EXPECT_EQ(set, vLib::vFlatSet<int>{});
}
