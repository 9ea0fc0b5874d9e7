#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "geometry/vLibCornerSet.h"

using vLib::CornerSet;
using vLib::vPoint;

namespace {

bool before(const vPoint& a, const vPoint& b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); }

// The k-th lowest of the values (from 0), INT_MAX if there are fewer.
int lowest(const std::set<int>& values, size_t k) {
  return k < values.size() ? *std::next(values.begin(), (long)k) : INT_MAX;
}

// The lowest value above bound, INT_MAX if there is none.
int above(const std::set<int>& values, int bound) {
  const auto it = values.upper_bound(bound);
  return it == values.end() ? INT_MAX : *it;
}

// Every search of the set against a scan of the same corners, kept in a plain list.
void expectSameAsScan(const CornerSet& set, std::vector<vPoint> scan, int side) {
  std::sort(scan.begin(), scan.end(), before);
  ASSERT_EQ(set.size(), scan.size());
  ASSERT_EQ(set.points(), scan);
  if (scan.empty()) return;
  std::set<int> lowestRowXs, leftmostColumnYs;
  int lowestY = INT_MAX, leftmostX = INT_MAX;
  for (const vPoint& p : scan) {
    lowestY = std::min(lowestY, p.y());
    leftmostX = std::min(leftmostX, p.x());
  }
  for (const vPoint& p : scan) {
    if (p.y() == lowestY) lowestRowXs.insert(p.x());
    if (p.x() == leftmostX) leftmostColumnYs.insert(p.y());
  }
  int line, first, second;
  set.lowestRow(line, first, second);
  EXPECT_EQ(line, lowestY);
  EXPECT_EQ(first, lowest(lowestRowXs, 0));
  EXPECT_EQ(second, lowest(lowestRowXs, 1));
  set.leftmostColumn(line, first, second);
  EXPECT_EQ(line, leftmostX);
  EXPECT_EQ(first, lowest(leftmostColumnYs, 0));
  EXPECT_EQ(second, lowest(leftmostColumnYs, 1));
  for (int lo = -1; lo <= side; ++lo)
    for (int hi = lo; hi <= side; ++hi) {
      std::set<int> ys, xs;
      for (const vPoint& p : scan) {
        if (p.x() >= lo && p.x() <= hi) ys.insert(p.y());
        if (p.y() >= lo && p.y() <= hi) xs.insert(p.x());
      }
      // Bounds below the lowest, the second- and the third-lowest take the fast way, higher ones the scan.
      for (int bound = -1; bound <= side; ++bound) {
        EXPECT_EQ(set.nextYAbove(lo, hi, bound), above(ys, bound)) << lo << " " << hi << " " << bound;
        EXPECT_EQ(set.nextXRightOf(lo, hi, bound), above(xs, bound)) << lo << " " << hi << " " << bound;
      }
      if (lo == hi) {
        EXPECT_EQ(set.leftmostInRow(lo), lowest(xs, 0));
        EXPECT_EQ(set.lowestInColumn(lo), lowest(ys, 0));
      }
    }
}

}  // namespace

// Random corners on a small grid, duplicates included, then random toggles on its lines.
TEST(CornerSet, SearchesAgreeWithAScanThroughEveryToggle) {
  std::mt19937 random(3);
  const int side = 6;
  for (int round = 0; round < 40; ++round) {
    std::vector<vPoint> scan;
    for (int i = 0; i < 12; ++i) scan.emplace_back(random() % side, random() % side);
    CornerSet set(scan);
    expectSameAsScan(set, scan, side);
    for (int step = 0; step < 30 && !HasFailure(); ++step) {
      const vPoint p = scan[random() % scan.size()];
      const vPoint q(p.x(), scan[random() % scan.size()].y());  // on the grid's lines
      set.toggle(q.x(), q.y());
      const auto copies = std::remove(scan.begin(), scan.end(), q);
      if (copies == scan.end()) scan.push_back(q);
      else scan.erase(copies, scan.end());
      if (scan.empty()) break;
      expectSameAsScan(set, scan, side);
    }
  }
}

TEST(CornerSet, CornersAtIntMaxAreKept) {
  CornerSet set({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  set.toggle(INT_MAX, 0);
  set.toggle(INT_MAX, INT_MAX);
  EXPECT_EQ(set.size(), 6u);
  int line, first, second;
  set.lowestRow(line, first, second);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 5);
  EXPECT_EQ(set.nextYAbove(6, INT_MAX, -1), 0);
  EXPECT_EQ(set.nextYAbove(6, INT_MAX, 0), INT_MAX);
  EXPECT_EQ(set.nextXRightOf(0, 0, 5), INT_MAX);
  EXPECT_EQ(set.points().back(), vPoint(INT_MAX, INT_MAX));
}
