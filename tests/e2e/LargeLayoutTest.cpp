// Long conflict chains and dense grids run through graph construction without exhausting the
// stack. The layouts come from scripts/stress-layout.py; the solver double answers any model
// with every binary at 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "e2e/RunKerfel.h"

namespace {

struct LargeLayout {
  const char* kind;
  int wires;
  const char* componentsLine;
};

class LargeLayoutRun : public ::testing::TestWithParam<LargeLayout> {};

TEST_P(LargeLayoutRun, CompletesGraphConstruction) {
  TempDir dir;
  const std::string layout = dir.file(std::string(GetParam().kind) + ".ascii");
  const std::string generate = std::string("/usr/bin/python3 ") + KERFEL_SOURCE_DIR + "/scripts/stress-layout.py " +
                               GetParam().kind + " " + std::to_string(GetParam().wires) + " " + layout;
  ASSERT_EQ(std::system(generate.c_str()), 0);
  TempDir bin;
  writeFile(bin.file("gurobi.sh"),
            "#!/bin/sh\n{ echo '# objective 0'; awk '/^Binaries/ { b = 1; next } /^End/ { b = 0 } b { print $1, 0 }' "
            "problem.lp; } > problem.sol\n");
  chmod(bin.file("gurobi.sh").c_str(), 0755);

  const RunResult run = runKerfel({"-inlib", layout}, dir.path(), bin.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("STAT | # of ininitial components = 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(GetParam().componentsLine), std::string::npos) << run.output;
}

// The chain is one path, which the simplification sets aside whole; the grid stays one
// component, every wire in conflict with its neighbours on all sides.
INSTANTIATE_TEST_SUITE_P(Cases, LargeLayoutRun,
                         ::testing::Values(LargeLayout{"chain", 20000, "after simplification = 0\n"},
                                           LargeLayout{"grid", 20000, "after simplification = 1\n"}),
                         [](const ::testing::TestParamInfo<LargeLayout>& info) { return std::string(info.param.kind); });

}  // namespace
