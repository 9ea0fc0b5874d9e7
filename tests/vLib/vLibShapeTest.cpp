/*
 * Checks that vBox orders its corners, smaller coordinates first.
 */
#include <gtest/gtest.h>

#include "vLib/vLibShape.h"

using vLib::vBox;

TEST(vBox, NormalisesCorners) {
  vBox b(10, 5, 0, 0);
  EXPECT_EQ(b.x1(), 0);
  EXPECT_EQ(b.x2(), 10);
  EXPECT_EQ(b.y1(), 0);
  EXPECT_EQ(b.y2(), 5);
}
