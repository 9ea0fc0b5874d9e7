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

class KerfelParameters : public ::testing::Test {
 protected:
  void TearDown() override { MINDPLDIST = DEFAULT_MINDPLDIST; }
};

TEST_F(KerfelParameters, DefaultsHoldWithoutArguments) {
  Parsed p({});
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.output, "STAT | Parameters: \n");
  EXPECT_EQ(p.run.m_libFileName, "c1sim_merged.ascii");
  EXPECT_EQ(p.run.m_layer, 1);
  EXPECT_EQ(p.run.m_simLg, 2);
  EXPECT_TRUE(p.run.m_bUseStitch);
  EXPECT_FALSE(p.run.m_bPreSelect);
  EXPECT_DOUBLE_EQ(p.run.m_alpha, 0.1);
  EXPECT_EQ(MINDPLDIST, 120);
}

TEST_F(KerfelParameters, MindpChangesSpacingButNotEndCutLimits) {
  Parsed p({"-mindp", "200"});
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(MINDPLDIST, 200);
  EXPECT_EQ(Kerfel::MINECWIDTH, 15);
  EXPECT_EQ(Kerfel::MAXECWIDTH, 120);
  EXPECT_EQ(Kerfel::MINEDGEWIDTH, 15);
}

TEST_F(KerfelParameters, SolverOptionsAreStored) {
  Parsed script({});
  EXPECT_FALSE(script.run.m_bFastSolver);
  EXPECT_EQ(script.run.m_threads, 1);
  Parsed fast({"-solver", "fast", "-timelimit", "2.5", "-seed", "7", "-threads", "3"});
  EXPECT_TRUE(fast.accepted);
  EXPECT_TRUE(fast.run.m_bFastSolver);
  EXPECT_DOUBLE_EQ(fast.run.m_timeLimit, 2.5);
  EXPECT_EQ(fast.run.m_seed, 7ul);
  EXPECT_EQ(fast.run.m_threads, 3);
  EXPECT_FALSE(Parsed({"-solver", "fast", "-solver", "script"}).run.m_bFastSolver);
}

TEST_F(KerfelParameters, RepeatedOptionOverwrites) {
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

TEST_F(KerfelParameters, SimplificationAndStoredOnlyOptions) {
  Parsed p({"-simlg", "0", "-algo", "3", "-simdg", "4"});
  EXPECT_EQ(p.run.m_simLg, 0);
  EXPECT_EQ(p.run.m_algo, 3);
  EXPECT_EQ(p.run.m_simDg, 4);
}

TEST_F(KerfelParameters, HelpStopsParsingAfterApplyingEarlierOptions) {
  Parsed p({"-layer", "7", "-help", "-layer", "9"});
  EXPECT_FALSE(p.accepted);
  EXPECT_TRUE(p.run.m_bHelpAsked);
  EXPECT_EQ(p.run.m_layer, 7);
}

}  // namespace
