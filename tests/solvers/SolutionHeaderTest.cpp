// What a solution file's header line says of the solution's quality: our own solvers' fields
// are read, anything else is unknown, and no claim is taken that the values contradict.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "solvers/SolutionFile.h"

namespace {

struct HeaderCase {
  const char* name;
  std::string header;
  double objective;  // of the solution's values
  std::optional<bool> proven;
  std::optional<double> bound;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

const HeaderCase kCases[] = {
    {"ProvenOptimal", "# Objective value = 7 ; optimality proven = yes ; best bound = 7", 7, true, 7.0},
    {"ProvenWithoutABound", "# Objective value = 7.5 ; optimality proven = yes ; best bound = unknown", 7.5, true, 7.5},
    {"OpenWithABound", "# Objective value = 7 ; optimality proven = no ; best bound = 3.5", 7, false, 3.5},
    {"OpenWithoutABound", "# Objective value = 7 ; optimality proven = no ; best bound = unknown", 7, false, std::nullopt},
    {"StoppedByTheLimit",
     "# Objective value = 7 ; optimality proven = no ; best bound = unknown ; stopped by -timelimit", 7, false,
     std::nullopt},
    {"ObjectiveOnly", "# Objective value = 7", 7, std::nullopt, std::nullopt},
    {"AnyComment", "# capturing test double", 0, std::nullopt, std::nullopt},
    {"NoHeader", "", 0, std::nullopt, std::nullopt},
    {"NoComment", "x_0 1", 0, std::nullopt, std::nullopt},
    // A proof of other values than the ones given proves nothing of these; the bound still holds.
    {"ProofOfAnotherObjective", "# Objective value = 5 ; optimality proven = yes ; best bound = 5", 7, std::nullopt,
     5.0},
    {"ProofWithoutAnObjective", "# optimality proven = yes ; best bound = 5", 5, std::nullopt, 5.0},
    // No lower bound of the optimum lies above a solution's objective.
    {"BoundAboveTheSolution", "# Objective value = 7 ; optimality proven = no ; best bound = 9", 7, false,
     std::nullopt},
    {"UnreadableFields", "# Objective value = 7 ; optimality proven = maybe ; best bound = 2x", 7, std::nullopt,
     std::nullopt},
    {"BoundNotFinite", "# Objective value = 7 ; optimality proven = no ; best bound = -inf", 7, false, std::nullopt},
};

class SolutionHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SolutionHeader, GivesOnlyWhatItCanBackUp) {
  const SolutionQuality quality = qualityFromHeader(GetParam().header, GetParam().objective);
  EXPECT_EQ(quality.proven, GetParam().proven);
  EXPECT_EQ(quality.bound, GetParam().bound);
}

INSTANTIATE_TEST_SUITE_P(Headers, SolutionHeader, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace
