/*
 * Checks vLib::vFlatSet against std::set given identical input: random inserts and erases, random
 * range inserts, and hand-picked ranges at the edges of the current members. It also checks
 * vLib::insertLinks, which moves each (owner, value) pair into that owner's set through a member
 * pointer. Contents are compared in iteration order, along with sizes and insert and erase
 * results.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/vLibFlatSet.h"

// Same members, same order and same insert results as std::set, also for pointers.
TEST(vFlatSet, BehavesAsAnOrderedSet) {
  // All pointers point into one array, so their order is the order of their indexes.
  std::vector<int> storage(200);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(0, 199);
  std::set<int*> expected;
  vLib::vFlatSet<int*> set;
  for (int i = 0; i < 1000; ++i) {
    int* p = &storage[pick(rng)];
    // Every seventh step (i = 0, 7, 14, ...) erases instead of inserting, so the set also shrinks;
    // both erase results are counts of 0 or 1.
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

// Ranges in any order, with repeats and members already present, give the set std::set gives.
TEST(vFlatSet, RangeInsertMergesLikeStdSet) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, 300);
  std::set<int> expected;
  vLib::vFlatSet<int> set;
  for (int round = 0; round < 20; ++round) {
    // Range sizes run 0, 7, ..., 133 over values 0 to 300, so later rounds repeat values already
    // present.
    std::vector<int> range(round * 7);
    for (int& v : range) v = pick(rng);
    set.insert(range.begin(), range.end());
    expected.insert(range.begin(), range.end());
    ASSERT_EQ(std::vector<int>(set.begin(), set.end()), std::vector<int>(expected.begin(), expected.end()));
  }
}

// The ranges that skip the merge (all above the members, or starting at the largest) and those
// that need it, at the boundary.
TEST(vFlatSet, RangeInsertAtTheEndsOfTheMembers) {
  struct Case {
    std::vector<int> members, added, expected;
  };
  // Against {1, 3}, {5, 4} and {3, 4} start at or above the largest member, while {2, 3} and {0}
  // fall inside or below it. {4, 0} starts above but then drops below.
  const Case cases[] = {
      {{1, 3}, {5, 4}, {1, 3, 4, 5}},     {{1, 3}, {3, 4}, {1, 3, 4}},    {{1, 3}, {2, 3}, {1, 2, 3}},
      {{1, 3}, {0}, {0, 1, 3}},          {{1, 3}, {}, {1, 3}},           {{}, {2, 2, 1}, {1, 2}},
      {{1, 3}, {4, 0}, {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    vLib::vFlatSet<int> set(c.members.begin(), c.members.end());
    set.insert(c.added.begin(), c.added.end());
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), c.expected);
  }
}

struct Owner {
  vLib::vFlatSet<int> members;
};

TEST(vFlatSet, InsertLinksFillsEachOwnersSetAndEmptiesTheList) {
  Owner a, b;
  b.members.insert(9);
  // Owner a repeats (a, 3), and b's 9 is already a member, so neither may appear twice.
  std::vector<std::pair<Owner*, int>> links = {{&a, 3}, {&b, 1}, {&a, 1}, {&b, 9}, {&a, 3}, {&b, 4}};
  vLib::insertLinks(links, &Owner::members);
  EXPECT_EQ(a.members, (vLib::vFlatSet<int>{1, 3}));
  EXPECT_EQ(b.members, (vLib::vFlatSet<int>{1, 4, 9}));
  EXPECT_TRUE(links.empty());
}
