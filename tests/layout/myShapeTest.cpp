/*
 * Checks the box and shape types. myBox orders its corners; myShape appends copies of given boxes,
 * as real boxes or as pieces, each linked back to the wire; setNeedInDG reaches only the real
 * boxes. mySuperShape derives its bounds from m_boxes and stores a final colour even when it
 * warns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/global.h"
#include "layout/myShape.h"
#include "layout/mySuperShape.h"

TEST(myBox, NormalisesCornersGivenInAnyOrder) {
  const int corners[][4] = {{0, 0, 10, 5}, {10, 5, 0, 0}, {10, 0, 0, 5}, {0, 5, 10, 0}};
  for (const auto& c : corners) {
    const myBox box(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(box.x1(), 0);
    EXPECT_EQ(box.y1(), 0);
    EXPECT_EQ(box.x2(), 10);
    EXPECT_EQ(box.y2(), 5);
  }
}

TEST(myShape, RealBoxesAreAppendedCopiesLinkedToTheWire) {
  myShape wire(0, 0, 30, 30);
  // The second call adds its two boxes to the first one, giving three, instead of replacing it.
  wire.setRealBoxes({myBox(0, 0, 30, 10)});
  wire.setRealBoxes({myBox(0, 10, 10, 30), myBox(20, 10, 30, 30)});
  ASSERT_EQ(wire.m_realBoxes.size(), 3u);
  EXPECT_EQ(wire.m_realBoxes[1]->y2(), 30);
  for (const myBox* box : wire.m_realBoxes) EXPECT_EQ(box->getMyShape(), &wire);
}

// Real boxes and pieces alike: a second append moves the boxes of the first, and the wire's list
// of them must follow, in order, every box linked to the wire.
TEST(myShape, EachKindOfBoxListsAllItsAppendedCopiesInOrder) {
  struct Kind {
    // A member pointer to the appending method and one to the list it fills, so the same checks
    // run for real boxes and for pieces.
    void (myShape::*append)(const std::vector<myBox>&);
    std::vector<myBox*> myShape::*list;
  };
  for (const Kind kind : {Kind{&myShape::setRealBoxes, &myShape::m_realBoxes}, Kind{&myShape::addPieces, &myShape::m_myBoxes}}) {
    myShape wire(0, 0, 40, 40);
    (wire.*kind.append)({myBox(0, 0, 10, 10)});
    (wire.*kind.append)({myBox(10, 0, 20, 10), myBox(20, 0, 30, 10), myBox(30, 0, 40, 10)});
    const std::vector<myBox*>& boxes = wire.*kind.list;
    ASSERT_EQ(boxes.size(), 4u);
    for (size_t k = 0; k < boxes.size(); ++k) {
      EXPECT_EQ(boxes[k]->x1(), 10 * (int)k);
      EXPECT_EQ(boxes[k]->x2(), 10 * (int)k + 10);
      EXPECT_EQ(boxes[k]->getMyShape(), &wire);
    }
  }
}

TEST(myShape, NeedInDgReachesRealBoxesButNotPieces) {
  myShape wire(0, 0, 30, 10);
  wire.setRealBoxes({myBox(0, 0, 30, 10)});
  wire.addPieces({myBox(0, 0, 15, 10)});
  wire.setNeedInDG(false);
  EXPECT_FALSE(wire.getNeedInDG());
  EXPECT_FALSE(wire.m_realBoxes[0]->getNeedInDG());
  // The piece keeps its own flag, which is still true.
  EXPECT_TRUE(wire.m_myBoxes[0]->getNeedInDG());
}

TEST(mySuperShape, BoundsWithoutBoxesAreMinusOneAndLeaveTheCacheEmpty) {
  mySuperShape shape;
  EXPECT_EQ(shape.x1(), -1);
  EXPECT_EQ(shape.y2(), -1);
  EXPECT_EQ(shape.dx(), 0);
  myBox a(5, 0, 20, 10);
  myBox b(0, 10, 10, 40);
  // Bounds were queried while empty; once boxes are set they follow the boxes, so no -1 was kept
  // from the earlier query.
  shape.m_boxes = {&a, &b};
  EXPECT_EQ(shape.x1(), 0);
  EXPECT_EQ(shape.x2(), 20);
  EXPECT_EQ(shape.y1(), 0);
  EXPECT_EQ(shape.y2(), 40);
  EXPECT_EQ(shape.dx(), 20);
  EXPECT_EQ(shape.dy(), 40);
}

TEST(mySuperShape, FinalColourOutsideTheMasksWarnsAndIsStoredAnyway) {
  const struct {
    int color;
    bool warns;
  } cases[] = {{-1, true}, {0, false}, {NUM_COLORS, false}, {NUM_COLORS + 1, true}};
  for (const auto& c : cases) {
    mySuperShape shape;
    EXPECT_EQ(shape.getMultiColorFinal(), INIT_COLOR);
    testing::internal::CaptureStdout();
    shape.setMultiColorFinal(c.color);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shape.getMultiColor(), c.color);
    EXPECT_EQ(printed, c.warns ? "Warning| In mySuperShape::setMultiColorFinal(), color = " + std::to_string(c.color) + "\n"
                               : "")
        << c.color;
  }
}
