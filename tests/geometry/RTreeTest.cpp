#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/RTree.h"
#include "geometry/vLibRTree.h"

namespace {

// An indexed object: the tree reads its extent through these accessors.
struct Item {
  int m_x1, m_y1, m_x2, m_y2;
  int x1() const { return m_x1; }
  int y1() const { return m_y1; }
  int x2() const { return m_x2; }
  int y2() const { return m_y2; }
};

using ItemTree = vLib::vLibRTree<Item>;

// The raw tree with its root opened up, to look at the shape a split leaves behind.
class ExposedTree : public RTree<Item*, int, 2, float, 8, 4> {
 public:
  void insert(Item* item) {
    const int lo[2] = {item->m_x1, item->m_y1};
    const int hi[2] = {item->m_x2, item->m_y2};
    Insert(lo, hi, item);
  }
  const Node& root() const { return *m_root; }
  const Node& child(int slot) const { return *m_root->m_branch[slot].m_child; }
  static bool rectsOverlap(const Rect& a, const Rect& b) {
    return a.m_min[0] <= b.m_max[0] && b.m_min[0] <= a.m_max[0] && a.m_min[1] <= b.m_max[1] &&
           b.m_min[1] <= a.m_max[1];
  }
};

std::vector<Item*> sorted(std::vector<Item*> items) {
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace

TEST(vLibRTree, EmptyTreeFindsNothing) {
  ItemTree tree;
  EXPECT_TRUE(tree.search(-1000, -1000, 1000, 1000).empty());
}

// Items that only touch the query window, or have no area at all, are still hits.
TEST(vLibRTree, ClosedRectanglesCount) {
  std::vector<Item> items = {
      {100, 0, 120, 50},     // shares the query's right edge
      {100, 100, 110, 110},  // touches the query's upper right corner
      {-10, 20, 0, 20},      // zero height, touching the left edge
      {50, 50, 50, 50},      // a point inside
      {30, -40, 30, 0},      // zero width, touching the bottom edge
      {101, 0, 120, 50},     // one unit right of the window: no hit
      {0, 101, 10, 120},     // one unit above: no hit
  };
  ItemTree tree;
  for (Item& item : items) tree.insert(&item);

  const std::vector<Item*> expected = sorted({&items[0], &items[1], &items[2], &items[3], &items[4]});
  EXPECT_EQ(sorted(tree.search(0, 0, 100, 100)), expected);

  const vLib::vBox window(100, 100, 0, 0);
  EXPECT_EQ(sorted(tree.search(&window)), expected);
}

TEST(vLibRTree, SameObjectTwiceIsHitTwice) {
  Item item{0, 0, 10, 10};
  ItemTree tree;
  tree.insert(&item);
  tree.insert(&item);
  EXPECT_EQ(tree.search(0, 0, 5, 5), (std::vector<Item*>{&item, &item}));
}

TEST(vLibRTree, TreesKeepTheirOwnResults) {
  Item left{0, 0, 10, 10}, right{100, 0, 110, 10};
  ItemTree treeA, treeB;
  treeA.insert(&left);
  treeB.insert(&right);

  const std::vector<Item*>& first = treeA.search(0, 0, 200, 10);
  ASSERT_EQ(first, std::vector<Item*>{&left});
  const std::vector<Item*>& second = treeB.search(0, 0, 200, 10);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first, std::vector<Item*>{&left});
  EXPECT_EQ(second, std::vector<Item*>{&right});
}

TEST(RTree, CallbackReturningFalseStopsTheSearch) {
  std::vector<Item> items(20, Item{0, 0, 10, 10});
  ExposedTree tree;
  for (Item& item : items) tree.insert(&item);
  int calls = 0;
  const int lo[2] = {0, 0}, hi[2] = {10, 10};
  const int found = tree.Search(lo, hi, [](Item*, void* calls) { return ++*static_cast<int*>(calls) < 3; }, &calls);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(found, 3);
}

// Four items far left and five far right: the ninth insertion splits the root leaf, and the
// quadratic split separates the two clusters into two leaves under a root of level 1.
TEST(RTree, NinthItemSplitsRootIntoTwoLeavesByCluster) {
  std::vector<Item> items;
  for (int i = 0; i < 4; ++i) items.push_back({i * 20, 0, i * 20 + 10, 10});
  for (int i = 0; i < 5; ++i) items.push_back({5000 + i * 20, 0, 5000 + i * 20 + 10, 10});
  ExposedTree tree;
  for (int i = 0; i < 8; ++i) tree.insert(&items[i]);
  ASSERT_EQ(tree.root().m_level, 0);
  tree.insert(&items[8]);

  const auto& root = tree.root();
  ASSERT_EQ(root.m_level, 1);
  ASSERT_EQ(root.m_count, 2);
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_EQ(tree.child(slot).m_level, 0);
    EXPECT_GE(tree.child(slot).m_count, 4);
  }
  EXPECT_EQ(tree.child(0).m_count + tree.child(1).m_count, 9);
  EXPECT_FALSE(ExposedTree::rectsOverlap(root.m_branch[0].m_rect, root.m_branch[1].m_rect));

  std::vector<Item*> hits;
  const int lo[2] = {0, 0}, hi[2] = {6000, 10};
  tree.Search(lo, hi, [](Item* item, void* out) {
    static_cast<std::vector<Item*>*>(out)->push_back(item);
    return true;
  }, &hits);
  std::vector<Item*> all;
  for (Item& item : items) all.push_back(&item);
  EXPECT_EQ(sorted(hits), sorted(all));
}

// Many small boxes (some degenerate) against windows of all sizes: the tree must return the
// same multiset of items as a linear scan with the closed-rectangle test.
TEST(vLibRTree, MatchesBruteForceWindowSearch) {
  std::mt19937 rng(20240611);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  std::vector<Item> items(3000);
  for (Item& item : items) {
    const int x = uniform(-50000, 50000), y = uniform(-50000, 50000);
    item = {x, y, x + uniform(0, 2000), y + uniform(0, 400)};
  }
  items.push_back(items[17]);  // a duplicate extent
  std::vector<Item*> indexed;
  for (Item& item : items) indexed.push_back(&item);
  indexed.push_back(&items[42]);  // the same object twice
  ItemTree tree;
  for (Item* item : indexed) tree.insert(item);

  for (int query = 0; query < 300; ++query) {
    const int x = uniform(-55000, 55000), y = uniform(-55000, 55000);
    const int x2 = x + uniform(0, query % 3 == 0 ? 20000 : 1500), y2 = y + uniform(0, 1500);
    std::vector<Item*> expected;
    for (Item* item : indexed) {
      if (item->m_x1 <= x2 && x <= item->m_x2 && item->m_y1 <= y2 && y <= item->m_y2) expected.push_back(item);
    }
    EXPECT_EQ(sorted(tree.search(x, y, x2, y2)), sorted(expected)) << "query " << query;
  }
}

// The typed tree makes its insertions at its next search: its hits must come in the order of a
// tree that took each insertion at once, also for insertions made after a search.
TEST(vLibRTree, QueuedInsertionsGiveTheHitOrderOfImmediateOnes) {
  std::mt19937 rng(11);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Item> items(600);
  for (Item& item : items) {
    const int x = uniform(0, 20000), y = uniform(0, 20000);
    item = {x, y, x + uniform(0, 800), y + uniform(0, 800)};
  }
  ExposedTree immediate;
  ItemTree queued;
  auto hitsOfImmediate = [&immediate](const int lo[2], const int hi[2]) {
    std::vector<Item*> hits;
    immediate.Search(lo, hi, [](Item* item, void* out) {
      static_cast<std::vector<Item*>*>(out)->push_back(item);
      return true;
    }, &hits);
    return hits;
  };
  auto expectSameOrder = [&](int queries) {
    for (int query = 0; query < queries; ++query) {
      const int lo[2] = {uniform(0, 20000), uniform(0, 20000)};
      const int hi[2] = {lo[0] + uniform(0, 6000), lo[1] + uniform(0, 6000)};
      EXPECT_EQ(queued.search(lo[0], lo[1], hi[0], hi[1]), hitsOfImmediate(lo, hi)) << "query " << query;
    }
  };
  for (std::size_t i = 0; i < 400; ++i) {
    immediate.insert(&items[i]);
    queued.insert(&items[i]);
  }
  expectSameOrder(50);
  for (std::size_t i = 400; i < items.size(); ++i) {
    immediate.insert(&items[i]);
    queued.insert(&items[i]);
  }
  expectSameOrder(50);
}
