// Inputs that are small in bytes but dense in conflicts: repeated wires are reported, and a run
// that needs more memory than "-maxmemory" ends with an error instead of exhausting the machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"
#include "run/MemoryLimit.h"

namespace {

std::string element(const std::string& xy) { return "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: " + xy + "\nENDEL\n"; }

std::string layout(const std::vector<std::string>& coordinateLines) {
  std::string text = "HEADER: 600\nBGNLIB\nLIBNAME: lib\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME: top\n";
  for (const std::string& xy : coordinateLines) text += element(xy);
  return text + "ENDSTR\nENDLIB\n";
}

// A square of side 2 every 4 units: every wire conflicts with every other one.
std::string tinySquareGrid(int side) {
  std::vector<std::string> lines;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int x = 4 * i, y = 4 * j;
      lines.push_back(std::to_string(x) + ": " + std::to_string(y) + ", " + std::to_string(x + 2) + ": " +
                      std::to_string(y) + ", " + std::to_string(x + 2) + ": " + std::to_string(y + 2) + ", " +
                      std::to_string(x) + ": " + std::to_string(y + 2) + ", " + std::to_string(x) + ": " +
                      std::to_string(y));
    }
  }
  return layout(lines);
}

const char* const kSquareA = "0: 0, 60: 0, 60: 60, 0: 60, 0: 0";
const char* const kSquareB = "500: 0, 560: 0, 560: 60, 500: 60, 500: 0";
// Square A again, its vertices listed from another corner: another vertex list, not a repeat.
const char* const kSquareAShifted = "60: 0, 60: 60, 0: 60, 0: 0, 60: 0";

TEST(RepeatedWires, OneWarningWithTheCountAndTheFirstRepeatsAndEveryWireKept) {
  TempDir work;
  writeFile(work.file("in.ascii"), layout({kSquareA, kSquareB, kSquareA, kSquareAShifted, kSquareB, kSquareA, kSquareA}));
  const RunResult run = runKerfel({"-inlib", "in.ascii", "-solver", "fast"}, work.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nWarning| 4 wires repeat an earlier wire exactly (first: wire 2 = wire 0 at (0, 0), "
                            "wire 4 = wire 1 at (500, 0), wire 5 = wire 0 at (0, 0), ...); each is kept and "
                            "decomposed as a wire of its own\nSTAT | # of input wires = 7\n"),
            std::string::npos)
      << run.output;
}

TEST(RepeatedWires, NoWarningWithoutRepeatsAndNoEllipsisForFewRepeats) {
  TempDir work;
  writeFile(work.file("distinct.ascii"), layout({kSquareA, kSquareB, kSquareAShifted}));
  const RunResult distinct = runKerfel({"-inlib", "distinct.ascii", "-solver", "fast"}, work.path());
  ASSERT_EQ(distinct.status, 0) << distinct.output;
  EXPECT_EQ(distinct.output.find("repeat"), std::string::npos) << distinct.output;

  writeFile(work.file("one.ascii"), layout({kSquareA, kSquareB, kSquareB}));
  const RunResult one = runKerfel({"-inlib", "one.ascii", "-solver", "fast"}, work.path());
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_NE(one.output.find("Warning| 1 wires repeat an earlier wire exactly (first: wire 2 = wire 1 at (500, 0)); "),
            std::string::npos)
      << one.output;
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!memoryLimitSupported()) GTEST_SKIP() << "sanitizer build: no memory limit is set";
  }
};

// A limit far below what the run needs: the error, status 1, no result file and no lock left,
// also where an earlier run's result files stood.
TEST_F(MemoryLimit, TooSmallALimitEndsTheRunWithAnErrorAndNoResultFiles) {
  SolverDouble solver;
  TempDir work;
  writeFile(work.file("dense.ascii"), tinySquareGrid(30));
  writeFile(work.file("out.ascii"), "earlier result\n");
  const RunResult run = runKerfel({"-inlib", "dense.ascii", "-maxmemory", "20", "-outlib", "out.ascii", "-report",
                                   "report.json", "-svg", "picture.svg"},
                                  work.path(), solver.dir());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("\nERROR| out of memory: the run needs more than 20 MB (-maxmemory); nothing was written\n"),
            std::string::npos)
      << run.output;
  for (const char* name : {"out.ascii", "report.json", "picture.svg", "kerfel.lock"}) {
    EXPECT_FALSE(fileExists(work.file(name))) << name;
  }
}

// The solver is a program of its own: it starts without the run's limit (here it only records
// the limit it got and fails).
TEST_F(MemoryLimit, TheSolverDoesNotInheritTheLimit) {
  TempDir solverDir, work;
  writeFile(solverDir.file("gurobi.sh"), "#!/bin/sh\nulimit -d > \"$KERFEL_TEST_LIMIT_FILE\"\nexit 3\n");
  ASSERT_EQ(std::system(("chmod +x " + solverDir.file("gurobi.sh")).c_str()), 0);
  writeFile(work.file("in.ascii"), tinySquareGrid(4));
  ASSERT_EQ(setenv("KERFEL_TEST_LIMIT_FILE", work.file("limit.txt").c_str(), 1), 0);
  const std::string before = [] {
    FILE* shell = popen("ulimit -d", "r");
    char text[64] = {};
    if (shell != nullptr) {
      if (std::fgets(text, sizeof text, shell) == nullptr) text[0] = '\0';
      pclose(shell);
    }
    return std::string(text);
  }();
  const RunResult run = runKerfel({"-inlib", "in.ascii", "-maxmemory", "500"}, work.path(), solverDir.path());
  unsetenv("KERFEL_TEST_LIMIT_FILE");
  EXPECT_NE(run.output.find("ERROR| solver run failed with exit status 3"), std::string::npos) << run.output;
  EXPECT_EQ(readFile(work.file("limit.txt")), before);
}

}  // namespace
