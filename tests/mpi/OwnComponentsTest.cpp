#include "mpi/OwnComponents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct OwnersCase {
  const char* name;
  std::vector<std::size_t> wires;
  std::vector<double> position;
  int ranks;
  std::vector<int> owners;
};

TEST(ComponentOwners, LargeComponentsAloneTheOthersInRunsByPosition) {
  const OwnersCase cases[] = {
      {"one rank takes all", {5, 1, 9}, {3, 1, 2}, 1, {0, 0, 0}},
      {"runs of equal wires by position", {2, 2, 2, 2}, {4, 1, 3, 2}, 2, {1, 0, 1, 0}},
      // 10 of 16 wires: at least a third, so alone; the other 6 split by position, 3 and 3.
      {"the largest alone", {10, 1, 2, 1, 2}, {0, 2, 1, 4, 3}, 3, {0, 1, 1, 2, 2}},
      // 6 of 12 wires on 2 ranks is a share: alone; then 3 of the 6 left on 1 rank is not.
      {"a share exactly", {6, 3, 3}, {2, 0, 1}, 2, {0, 1, 1}},
      {"more ranks than components", {1, 1}, {0, 1}, 4, {0, 1}},
      {"no components", {}, {}, 3, {}},
  };
  for (const OwnersCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(componentOwners(c.wires, c.position, c.ranks), c.owners);
  }
}

}  // namespace
