#include "solvers/vLibGurobi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/IlpTestSupport.h"
#include "support/RunErrorCheck.h"
#include "run/Kerfel_Orvane13.h"

namespace {

// Passed to every solve so that none of these short runs is stopped by the limit.
constexpr int kTimeout = 600;

const std::string kShellScript = "#!/bin/csh -f\ngurobi.sh ./rungrb.grb\n";
const std::string kSolverScript =
    "from gurobipy import *\nm = read(\"problem.lp\");\nm.optimize();\nm.write(\"problem.sol\");\nquit\n";

// Execute bits for user, group and others must all be set: mode 0755 passes, 0744 fails.
bool isExecutable(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) && (info.st_mode & S_IXGRP) && (info.st_mode & S_IXOTH);
}

// Runs in a temporary directory with a test double of the solver first on PATH.
class SolverGlueTest : public ::testing::Test {
 protected:
  // m_dir is declared before m_path, so it is built first and its path exists when the PATH prefix
  // is formed; swapping the two members would break this.
  SolverGlueTest() : m_path(m_dir.path() + "/bin") {}

  // The double runs the given shell commands in the working directory.
  void installSolverDouble(const std::string& commands) {
    // Relative to the temporary working directory, which is also the directory that m_path puts
    // first on PATH.
    std::filesystem::create_directory("bin");
    ilptest::writeFile("bin/gurobi.sh", "#!/bin/sh\n" + commands);
    chmod("bin/gurobi.sh", 0755);
  }

  ilptest::ScopedWorkDir m_dir;
  ilptest::ScopedPathPrefix m_path;
};

TEST(SolverFileNames, AreTheModelAndSolutionFiles) {
  EXPECT_EQ(vLib::getInIlpName(), "problem.lp");
  EXPECT_EQ(vLib::getOutIlpName(), "problem.sol");
}

TEST_F(SolverGlueTest, PrepareWritesBothScriptsWhenAbsent) {
  vLib::prepareGurobi(".");
  EXPECT_EQ(ilptest::readFile("rungrb.csh"), kShellScript);
  EXPECT_EQ(ilptest::readFile("rungrb.grb"), kSolverScript);
  EXPECT_TRUE(isExecutable("rungrb.csh"));
  EXPECT_TRUE(isExecutable("rungrb.grb"));
}

TEST_F(SolverGlueTest, PrepareKeepsExistingScripts) {
  ilptest::writeFile("rungrb.csh", "#!/bin/csh -f\necho mine\n");
  ilptest::writeFile("rungrb.grb", "mine\n");
  vLib::prepareGurobi(".");
  EXPECT_EQ(ilptest::readFile("rungrb.csh"), "#!/bin/csh -f\necho mine\n");
  EXPECT_EQ(ilptest::readFile("rungrb.grb"), "mine\n");
  EXPECT_TRUE(isExecutable("rungrb.csh"));
}

TEST_F(SolverGlueTest, SolveWithoutModelRunsNothing) {
  installSolverDouble("touch ran\n");
  vLib::prepareGurobi(".");
  EXPECT_EQ(vLib::solveGurobi(".", true, kTimeout).outcome, vLib::SolverRun::kNoModel);
  EXPECT_FALSE(ilptest::exists("ran"));
}

TEST_F(SolverGlueTest, SolveRunsTheSolverOnTheScriptAndKeepsItsConsoleQuiet) {
  // The chatter checks that solver output stays off stdout, and writing "$1" to seen shows which
  // script the solver was given.
  installSolverDouble("echo solver chatter\necho \"$1\" > seen\nprintf '# header\\nx_0 1\\n' > problem.sol\n");
  vLib::prepareGurobi(".");
  ilptest::writeFile("problem.lp", "model\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(vLib::solveGurobi(".", true, kTimeout).outcome, vLib::SolverRun::kFinished);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ilptest::readFile("seen"), "./rungrb.grb\n");
  EXPECT_EQ(ilptest::readFile("problem.sol"), "# header\nx_0 1\n");
}

// A run that writes no solution must not leave the previous component's solution to be read.
TEST_F(SolverGlueTest, RunWithoutSolutionLeavesNoStaleSolution) {
  // The double exits with status 3 and writes no solution, while the problem.sol written below
  // stands for a previous component's.
  installSolverDouble("exit 3\n");
  vLib::prepareGurobi(".");
  ilptest::writeFile("problem.lp", "model\n");
  ilptest::writeFile("problem.sol", "# header\nx_0 1\n");
  const vLib::SolverRun run = vLib::solveGurobi(".", true, kTimeout);
  EXPECT_EQ(run.outcome, vLib::SolverRun::kFailed);
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_FALSE(ilptest::exists("problem.sol"));

  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  // Parsing must then end the run with status 1, because the failed solve removed the file.
  const int c = builder.add(driver, {1, {}, {}, {}});
  EXPECT_TRUE(endsRunWith([&] { driver.parseIlpSolution(c); }, 1, "ERROR\\| cannot open ILP solution file problem.sol"));
}

TEST_F(SolverGlueTest, CleanupRemovesEverySolverFile) {
  vLib::prepareGurobi(".");
  // other.txt is not a solver file, so cleanup must leave it in place.
  for (const char* name : {"problem.lp", "problem.sol", "gurobi.log", "other.txt"}) ilptest::writeFile(name, "x\n");
  vLib::cleanupGurobi(".");
  for (const char* name : {"rungrb.csh", "rungrb.grb", "problem.lp", "problem.sol", "gurobi.log"}) {
    EXPECT_FALSE(ilptest::exists(name)) << name;
  }
  EXPECT_TRUE(ilptest::exists("other.txt"));
}

// The whole round with the bundled solver stand-in: the optimum of this component gives the
// stitch pair one colour and the conflict pair (0, 1) two.
TEST(SolverStandIn, SolvesAComponentEndToEnd) {
  ilptest::ScopedWorkDir dir;
  ilptest::ScopedPathPrefix path(std::string(KERFEL_SOURCE_DIR) + "/solver");
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  const int c = builder.add(driver, {3, {{0, 1}, {1, 2}}, {{0, 2}}, {{1, 2, false, {}}}});
  vLib::prepareGurobi(".");
  driver.writeIlpFile(c);
  ASSERT_EQ(vLib::solveGurobi(".", true, kTimeout).outcome, vLib::SolverRun::kFinished);
  ::testing::internal::CaptureStdout();
  driver.parseIlpSolution(c);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  const DGraph& nodes = driver.m_DGs[c];
  EXPECT_NE(nodes[0]->getMultiColorFinal(), nodes[1]->getMultiColorFinal());
  EXPECT_EQ(nodes[0]->getMultiColorFinal(), nodes[2]->getMultiColorFinal());
  EXPECT_TRUE(ilptest::exists("gurobi.log"));
  vLib::cleanupGurobi(".");
}

}  // namespace
