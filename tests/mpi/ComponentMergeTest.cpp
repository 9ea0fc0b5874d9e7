#include <gtest/gtest.h>

#include <vector>

#include "mpi/ComponentMerge.h"

TEST(ComponentMerge, SharedWiresTieComponentsNumberedByTheirLowestWire) {
  const struct {
    const char* name;
    std::vector<LocalComponent> locals;
    int count;
    std::vector<int> numbers;
  } cases[] = {
      {"nothing", {}, 0, {}},
      // Rank 0: {0, 3, 5*} and {1}; rank 1: {5*, 7, 9*} and {2}; rank 2: {9*, 4}: 5 and 9 tie
      // three into the component of wire 0, which numbers first, then {1}, then {2}.
      {"a chain over three ranks", {{0, {5}}, {1, {}}, {5, {5, 9}}, {2, {}}, {4, {9}}}, 3, {0, 1, 0, 2, 0}},
      // Two ranks hold the same halo wires 6 and 8 in separate components each.
      {"two ties", {{6, {6}}, {8, {8}}, {3, {6}}, {0, {8}}}, 2, {1, 0, 1, 0}},
      // A component that only one rank holds, whose lowest wire is above the others'.
      {"local only", {{10, {}}, {0, {2}}, {2, {2}}}, 2, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MergedComponents merged = mergeComponents(c.locals);
    EXPECT_EQ(merged.count, c.count);
    EXPECT_EQ(merged.numbers, c.numbers);
  }
}
