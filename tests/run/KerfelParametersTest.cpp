// How each option changes the run state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "run/global.h"

namespace {

// Parses args (without the program name) on a fresh run object; stdout is captured away.
struct Parsed {
  explicit Parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "kerfel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    accepted = run.parseParameters((int)argv.size(), argv.data());
    output = testing::internal::GetCapturedStdout();
  }
  Kerfel_Orvane13 run;
  bool accepted;
  std::string output;
};

TEST(KerfelParameters, DefaultsHoldWithoutArguments) {
  Parsed p({});
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.output, "STAT | Parameters: \n");
  EXPECT_EQ(p.run.m_libFileName, "c1sim_merged.ascii");
  EXPECT_EQ(p.run.m_layer, 1);
  EXPECT_EQ(p.run.m_simLg, 2);
  EXPECT_TRUE(p.run.m_bUseStitch);
  EXPECT_FALSE(p.run.m_bPreSelect);
  EXPECT_DOUBLE_EQ(p.run.m_alpha, 0.1);
  EXPECT_EQ(p.run.m_rules.minDpDist, 120);
}

TEST(KerfelParameters, MindpChangesSpacingButNotEndCutLimits) {
  Parsed p({"-mindp", "200"});
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.run.m_rules.minDpDist, 200);
  EXPECT_EQ(p.run.m_rules.minEcWidth, 15);
  EXPECT_EQ(p.run.m_rules.maxEcWidth, 120);
  EXPECT_EQ(p.run.m_rules.minEdgeWidth, 15);
  // Another run keeps its own spacing.
  EXPECT_EQ(Parsed({}).run.m_rules.minDpDist, 120);
}

TEST(KerfelParameters, SolverOptionsAreStored) {
  Parsed script({});
  EXPECT_EQ(script.run.m_solverName, "script");
  EXPECT_EQ(script.run.m_solverSettings.threads, 1);
  Parsed fast({"-solver", "fast", "-timelimit", "2.5", "-seed", "7", "-threads", "3"});
  EXPECT_TRUE(fast.accepted);
  EXPECT_EQ(fast.run.m_solverName, "fast");
  EXPECT_DOUBLE_EQ(fast.run.m_solverSettings.timeLimit, 2.5);
  EXPECT_EQ(fast.run.m_solverSettings.seed, 7ul);
  EXPECT_EQ(fast.run.m_solverSettings.threads, 3);
  EXPECT_EQ(Parsed({"-solver", "fast", "-solver", "script"}).run.m_solverName, "script");
}

TEST(KerfelParameters, RepeatedOptionOverwrites) {
  Parsed p({"-layer", "2", "-inlib", "a.ascii", "-layer", "5"});
  EXPECT_EQ(p.run.m_layer, 5);
  EXPECT_EQ(p.run.m_libFileName, "a.ascii");
}

struct BoolCase {
  std::string option, value;
  bool useStitch, preSelect, readSmall;
};

class BooleanOptions : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BooleanOptions, IntegerAndWordValues) {
  const BoolCase& c = GetParam();
  Parsed p({c.option, c.value});
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.run.m_bUseStitch, c.useStitch);
  EXPECT_EQ(p.run.m_bPreSelect, c.preSelect);
  EXPECT_EQ(p.run.m_bReadSmall, c.readSmall);
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanOptions,
                         ::testing::Values(BoolCase{"-usestitch", "0", false, false, false},
                                           BoolCase{"-usestitch", "-1", false, false, false},
                                           BoolCase{"-usestitch", "2", true, false, false},
                                           BoolCase{"-usestitch", "false", false, false, false},
                                           BoolCase{"-usestitch", "true", true, false, false},
                                           BoolCase{"-prslct", "-1", true, true, false},
                                           BoolCase{"-prslct", "0", true, false, false},
                                           BoolCase{"-prslct", "true", true, true, false},
                                           BoolCase{"-readsmall", "1", true, false, true},
                                           BoolCase{"-readsmall", "-1", true, false, false}));

TEST(KerfelParameters, SimplificationAndStoredOnlyOptions) {
  Parsed p({"-simlg", "0", "-algo", "3", "-simdg", "4"});
  EXPECT_EQ(p.run.m_simLg, 0);
  EXPECT_EQ(p.run.m_algo, 3);
  EXPECT_EQ(p.run.m_simDg, 4);
}

TEST(KerfelParameters, HelpStopsParsingAfterApplyingEarlierOptions) {
  Parsed p({"-layer", "7", "-help", "-layer", "9"});
  EXPECT_FALSE(p.accepted);
  EXPECT_TRUE(p.run.m_bHelpAsked);
  EXPECT_EQ(p.run.m_layer, 7);
}

}  // namespace
