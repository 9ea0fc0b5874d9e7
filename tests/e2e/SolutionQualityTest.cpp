// The report says per component how good its solution is, whichever solver gave it: whether it
// is proven optimal, the best bound and the gap, null where the solver does not say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"

namespace {

const std::string kSample = KERFEL_SOURCE_DIR "/data/sample.ascii";
const std::string kGenerated = std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii";

// Four wires around a square, each close to the next at the corners: a cycle of four conflicts
// that two masks resolve, kept as one component by "-simlg 0".
const char* const kRing =
    "HEADER 5\nBGNLIB\nLIBNAME ring\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n"
    "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 100: 0, 900: 0, 900: 40, 100: 40, 100: 0\nENDEL\n"
    "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 100: 960, 900: 960, 900: 1000, 100: 1000, 100: 960\nENDEL\n"
    "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 100, 40: 100, 40: 900, 0: 900, 0: 100\nENDEL\n"
    "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 960: 100, 1000: 100, 1000: 900, 960: 900, 960: 100\nENDEL\n"
    "ENDSTR\nENDLIB\n";

enum class Path { InProcess, KerfelMilp, ForeignSolver };
enum class Bound { Null, Objective, BelowObjective };

struct QualityCase {
  const char* name;
  std::string layout;  // empty: kRing
  std::vector<std::string> options;
  Path path;
  const char* proven;  // "true", "false" or "null", for every component
  Bound bound;         // the gap is objective - bound, null with the bound
};

void PrintTo(const QualityCase& c, std::ostream* out) { *out << c.name; }

const QualityCase kCases[] = {
    // The annealed solution of the generated layout's one component, too large for the exact
    // solver's share of the fast path, comes with no bound.
    {"FastAnnealed", kGenerated, {"-solver", "fast"}, Path::InProcess, "false", Bound::Null},
    {"FastSearchedExhaustively", "", {"-solver", "fast", "-simlg", "0"}, Path::InProcess, "true", Bound::Objective},
    {"ExactProven", kSample, {"-solver", "exact"}, Path::InProcess, "true", Bound::Objective},
    {"ExactStoppedByTheLimit", kGenerated, {"-solver", "exact", "-timelimit", "1"}, Path::InProcess, "false",
     Bound::BelowObjective},
    {"ScriptWithOurHeader", kSample, {}, Path::KerfelMilp, "true", Bound::Objective},
    {"ScriptWithAForeignHeader", kSample, {}, Path::ForeignSolver, "null", Bound::Null},
};

struct ComponentQuality {
  double objective;
  std::string proven, bound, gap;
};

std::vector<ComponentQuality> componentQualities(const std::string& report) {
  const std::regex component(
      "\\{\"component\": [0-9]+,[^\\n]*\"objective\": ([-0-9.e+]+),[^\\n]*\"proven_optimal\": (true|false|null), "
      "\"best_bound\": ([-0-9.e+]+|null), \"gap\": ([-0-9.e+]+|null)\\}");
  std::vector<ComponentQuality> found;
  for (std::sregex_iterator it(report.begin(), report.end(), component), end; it != end; ++it) {
    found.push_back({std::stod((*it)[1]), (*it)[2], (*it)[3], (*it)[4]});
  }
  return found;
}

class SolutionQualityReport : public ::testing::TestWithParam<QualityCase> {
 protected:
  std::string report() {
    const QualityCase& c = GetParam();
    TempDir dir;
    const std::string layout = c.layout.empty() ? dir.file("ring.ascii") : c.layout;
    if (c.layout.empty()) writeFile(layout, kRing);
    std::vector<std::string> args{"-inlib", layout, "-report", dir.file("r.json")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SolverDouble foreign;
    setenv("KERFEL_MILP", KERFEL_MILP_BINARY, 1);
    const std::string pathPrefix = c.path == Path::KerfelMilp      ? KERFEL_SOURCE_DIR "/solver"
                                   : c.path == Path::ForeignSolver ? foreign.dir()
                                                                   : "";
    const RunResult run = runKerfel(args, dir.path(), pathPrefix);
    EXPECT_EQ(run.status, 0) << run.output;
    return readFile(dir.file("r.json"));
  }
};

TEST_P(SolutionQualityReport, SaysWhatTheSolverKnowsAndNoMore) {
  const QualityCase& c = GetParam();
  const std::string text = report();
  const std::vector<ComponentQuality> components = componentQualities(text);
  ASSERT_GE(components.size(), 1u) << text;
  for (const ComponentQuality& component : components) {
    EXPECT_EQ(component.proven, c.proven);
    switch (c.bound) {
      case Bound::Null:
        EXPECT_EQ(component.bound, "null");
        EXPECT_EQ(component.gap, "null");
        break;
      case Bound::Objective:
        ASSERT_NE(component.bound, "null");
        EXPECT_NEAR(std::stod(component.bound), component.objective, 1e-9);
        EXPECT_EQ(component.gap, "0");
        break;
      case Bound::BelowObjective:
        ASSERT_NE(component.bound, "null");
        EXPECT_LT(std::stod(component.bound), component.objective);
        EXPECT_NEAR(std::stod(component.gap), component.objective - std::stod(component.bound), 1e-6);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SolutionQualityReport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<QualityCase>& info) { return std::string(info.param.name); });

}  // namespace
