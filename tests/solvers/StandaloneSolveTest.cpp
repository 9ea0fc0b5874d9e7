#include "solvers/StandaloneSolve.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/LpReader.h"
#include "run/RunError.h"

namespace {

// The script kerfel writes, and the other quoting Python allows.
TEST(StandaloneSolve, FindsTheFilesOfTheScript) {
  const standalone::ScriptFiles kerfels = standalone::scriptFiles(
      "from gurobipy import *\nm = read(\"problem.lp\");\nm.optimize();\nm.write(\"problem.sol\");\nquit\n");
  EXPECT_EQ(kerfels.model, "problem.lp");
  EXPECT_EQ(kerfels.solution, "problem.sol");
  const standalone::ScriptFiles quoted = standalone::scriptFiles("m = read( 'a b.lp' )\nm.write('out/x.sol')\n");
  EXPECT_EQ(quoted.model, "a b.lp");
  EXPECT_EQ(quoted.solution, "out/x.sol");
  EXPECT_THROW(standalone::scriptFiles("m = read(\"problem.lp\")\n"), RunError);
  EXPECT_THROW(standalone::scriptFiles("m.write(\"problem.sol\")\n"), RunError);
}

TEST(StandaloneSolve, TakesAPositiveTimeLimitFromTheEnvironment) {
  struct Case {
    const char* text;
    double seconds;
    bool noted;
  };
  for (const Case& c : {Case{nullptr, 60, false}, Case{"2.5", 2.5, false}, Case{"1e1", 10, false},
                        Case{"0", 60, true}, Case{"-3", 60, true}, Case{"inf", 60, true}, Case{"nan", 60, true},
                        Case{"5s", 60, true}, Case{"", 60, true}}) {
    std::ostringstream log;
    EXPECT_EQ(standalone::timeLimitFromEnvironment(c.text, log), c.seconds) << (c.text ? c.text : "unset");
    EXPECT_EQ(!log.str().empty(), c.noted) << log.str();
  }
}

// Masks at 0 must leave a way to satisfy every row: a conflict row is satisfied by paying the
// conflict, a row of masks alone may not be.
TEST(StandaloneSolve, RequiresTheTrivialSolution) {
  const std::string head = "Minimize\nobj: + c_0_1\nSubject To\n x_0 + x_1 + c_0_1 >= 1\n";
  const std::string tail = "Binaries\n c_0_1\n x_0\n x_1\nEnd\n";
  EXPECT_NO_THROW(standalone::requireTrivialSolution(readLp(head + tail)));
  EXPECT_THROW(standalone::requireTrivialSolution(readLp(head + " x_0 - x_1 >= 1\n" + tail)), RunError);
}

}  // namespace
