#include "mpi/SharedComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component annealed by one run: a quarter of its variables are nodes.
ModelSize component(std::size_t variables, int holder) { return {(long)(variables / 4), variables, holder}; }

struct SharingCase {
  const char* name;
  std::vector<ModelSize> sizes;
  int ranks;
  std::vector<int> together;
};

// Which components all ranks anneal together: those whose sharing takes enough work off the
// busiest rank, never one that only moves its rank's work onto the others.
TEST(SharedComponents, SharesWhatRelievesTheBusiestRank) {
  const std::vector<SharingCase> cases = {
      {"a giant split in two on one rank, 2 ranks", {component(730000, 0), component(270000, 0), component(500, 1)}, 2, {0, 1}},
      {"the same on 4 ranks", {component(730000, 0), component(270000, 0), component(500, 3)}, 4, {0, 1}},
      {"two halves on a rank each, 2 ranks", {component(500000, 0), component(450000, 1), component(30000, 0)}, 2, {}},
      {"two halves on a rank each, 4 ranks", {component(500000, 0), component(450000, 1), component(30000, 0)}, 4, {0, 1}},
      {"one rank", {component(730000, 0), component(270000, 0)}, 1, {}},
      {"components too small to pay for the exchanges", {component(159999, 0), component(300, 1)}, 2, {}},
      {"the largest first, not one that takes off less than a tenth", {component(200000, 0), component(2000000, 0)}, 2, {1}},
  };
  const SolverSettings settings;
  for (const SharingCase& c : cases) {
    EXPECT_EQ(componentsAnnealedTogether(c.sizes, c.ranks, "fast", settings), c.together) << c.name;
  }
}

TEST(SharedComponents, OnlyTheFastSolverWithoutATimeLimitShares) {
  const std::vector<ModelSize> sizes = {component(730000, 0), component(270000, 0)};
  SolverSettings limited;
  limited.timeLimit = 60;
  EXPECT_TRUE(componentsAnnealedTogether(sizes, 2, "fast", limited).empty());
  EXPECT_TRUE(componentsAnnealedTogether(sizes, 2, "exact", SolverSettings()).empty());
  EXPECT_EQ(componentsAnnealedTogether(sizes, 2, "fast", SolverSettings()), (std::vector<int>{0, 1}));
}

}  // namespace
