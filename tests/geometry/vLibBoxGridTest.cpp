#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <vector>

#include "geometry/vLibBoxGrid.h"

namespace {

using vLib::vBox;
using vLib::vBoxGrid;

bool meetsClosed(const vBox& a, const vBox& b) {
  return a.x1() <= b.x2() && b.x1() <= a.x2() && a.y1() <= b.y2() && b.y1() <= a.y2();
}

// Every answer of the grid against a plain scan of the list, for many windows.
void expectSameAsScan(const std::vector<vBox>& boxes, const std::vector<vBox>& windows) {
  const vBoxGrid grid(boxes);
  for (const vBox& w : windows) {
    SCOPED_TRACE(::testing::Message() << "window " << w.x1() << "," << w.y1() << " " << w.x2() << "," << w.y2());
    bool touching = false;
    std::multiset<std::size_t> meeting;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      touching = touching || boxes[i].overlaps(w, true);
      if (meetsClosed(boxes[i], w)) meeting.insert(i);
    }
    std::multiset<std::size_t> reported;
    grid.forEachMeeting(w, [&](std::size_t i) { reported.insert(i); });
    EXPECT_EQ(grid.anyTouching(w), touching);
    EXPECT_EQ(reported, meeting);  // each meeting rectangle exactly once
  }
}

vBox randomBox(std::mt19937& rng, int extent, int maxSide) {
  std::uniform_int_distribution<int> at(-extent, extent), side(0, maxSide);
  const int x = at(rng), y = at(rng);
  return vBox(x, y, x + side(rng), y + side(rng));
}

}  // namespace

// Dense and sparse scenes with degenerate, overlapping and very long rectangles.
TEST(vBoxGrid, AnswersAsAScanOfTheList) {
  std::mt19937 rng(7);
  for (int maxSide : {0, 30, 400, 5000}) {
    SCOPED_TRACE(maxSide);
    std::vector<vBox> boxes, windows;
    for (int i = 0; i < 300; ++i) boxes.push_back(randomBox(rng, 2000, maxSide));
    boxes.push_back(vBox(-3000, 0, 3000, 40));  // a rail across everything
    for (int i = 0; i < 400; ++i) windows.push_back(randomBox(rng, 2500, 150));
    expectSameAsScan(boxes, windows);
  }
}

TEST(vBoxGrid, EdgesCornersAndEmptyWindows) {
  const std::vector<vBox> boxes = {vBox(0, 0, 100, 40), vBox(100, 40, 140, 400), vBox(500, 0, 500, 90)};
  expectSameAsScan(boxes, {
                              vBox(-50, 40, 0, 80),      // touches a corner
                              vBox(140, 0, 200, 40),     // touches two boxes at once
                              vBox(500, 0, 600, 100),    // meets a box of width 0: never touching
                              vBox(20, 10, 20, 30),      // a window of width 0
                              vBox(101, 41, 139, 399),   // inside one box
                              vBox(1000, 1000, 1100, 1100),
                          });
  expectSameAsScan({}, {vBox(0, 0, 10, 10)});
}

// A long thin layout and coordinates near the ends of the coordinate range.
TEST(vBoxGrid, ElongatedAndFarApart) {
  std::vector<vBox> boxes;
  for (int i = 0; i < 50; ++i) boxes.push_back(vBox(i * 20000000, 0, i * 20000000 + 100, 40));
  boxes.push_back(vBox(-1073741822, -1073741822, -1073741800, -1073741800));
  boxes.push_back(vBox(1073741800, 1073741800, 1073741822, 1073741822));
  expectSameAsScan(boxes, {vBox(20000050, 20, 20000200, 60), vBox(20000101, 0, 39999999, 40),
                           vLib::grown(vBox(1073741822, 1073741822, 1073741822, 1073741822), INT_MAX),
                           vBox(INT_MIN, INT_MIN, -1073741822, -1073741822)});
}

TEST(vBoxGrid, GrownClampsToTheIntRange) {
  const vBox g = vLib::grown(vBox(-10, 5, 10, 20), INT_MAX);
  EXPECT_EQ(g.x1(), INT_MIN);
  EXPECT_EQ(g.y1(), 5 - INT_MAX);
  EXPECT_EQ(g.x2(), INT_MAX);
  EXPECT_EQ(g.y2(), INT_MAX);
  const vBox h = vLib::grown(vBox(0, 0, 10, 20), 120);
  EXPECT_EQ(h.x1(), -120);
  EXPECT_EQ(h.y2(), 140);
}
