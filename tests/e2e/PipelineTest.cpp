// Whole runs on small layouts with a test double of the solver that keeps every model it is
// given and answers with every variable at 0.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"

namespace {

const std::string kSample = std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii";

int statValue(const std::string& output, const std::string& name) {
  std::smatch m;
  const std::regex line("STAT \\| # of " + name + " = (\\d+)");
  return std::regex_search(output, m, line) ? std::stoi(m[1]) : -1;
}

TEST(Pipeline, SampleLayoutWholeOutput) {
  SolverDouble solver;
  TempDir work;
  const RunResult run = runKerfel({"-inlib", kSample}, work.path(), solver.dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string expected = readFile(std::string(KERFEL_TEST_DATA) + "/sample_stdout.txt");
  EXPECT_EQ(std::regex_replace(stableOutput(run.output), std::regex(kSample), "data/sample.ascii"), expected);
}

TEST(Pipeline, OneModelPerComponentAndNoFilesLeft) {
  SolverDouble solver;
  TempDir work;
  const RunResult run = runKerfel({"-inlib", kSample}, work.path(), solver.dir());
  ASSERT_EQ(run.status, 0) << run.output;
  const int components = statValue(run.output, "components after simplification");
  ASSERT_GT(components, 1);
  EXPECT_EQ(solver.modelCount(), components);
  for (int n = 0; n < components; ++n) {
    const std::string model = solver.model(n);
    EXPECT_EQ(model.rfind("Minimize\nobj: ", 0), 0u);
    EXPECT_NE(model.find("\nEnd\n"), std::string::npos);
  }
  EXPECT_NE(solver.model(0), solver.model(1));
  for (const char* name : {"rungrb.csh", "rungrb.grb", "problem.lp", "problem.sol", "gurobi.log"})
    EXPECT_FALSE(fileExists(work.file(name))) << name;
}

TEST(Pipeline, ExistingScriptsAreUsedAsTheyAreAndRemoved) {
  SolverDouble solver;
  TempDir work;
  // A script of the user's that runs the double under another name.
  writeFile(work.file("rungrb.csh"), "#!/bin/csh -f\n" + solver.dir() + "/gurobi.sh\necho ran >> used.txt\n");
  writeFile(work.file("rungrb.grb"), "user's own script\n");
  const RunResult run = runKerfel({"-inlib", kSample}, work.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readFile(work.file("used.txt")), "ran\nran\n");
  EXPECT_FALSE(fileExists(work.file("rungrb.csh")));
  EXPECT_FALSE(fileExists(work.file("rungrb.grb")));
}

// Every variable at 0 leaves conflict pairs with both nodes on mask 0 and c_ at 0, which the
// model forbids: the check must catch a solver whose answer does not add up.
TEST(Pipeline, InfeasibleAnswerIsFlagged) {
  SolverDouble solver;
  TempDir work;
  const RunResult run = runKerfel({"-inlib", kSample, "-report", "r.json"}, work.path(), solver.dir());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Warning| component 0: objective 0 of the solution, "), std::string::npos)
      << run.output;
  const std::string report = readFile(work.file("r.json"));
  EXPECT_NE(report.find("\"flagged\": true"), std::string::npos);
  EXPECT_EQ(report.find("\"flagged_components\": 0"), std::string::npos);
}

// The models a run gives to the solver, all in one text.
std::string modelsOf(const std::vector<std::string>& args) {
  SolverDouble solver;
  TempDir work;
  const RunResult run = runKerfel(args, work.path(), solver.dir());
  EXPECT_EQ(run.status, 0) << run.output;
  return solver.models();
}

// A layout at F times the size, decomposed with "-rulescale F", is the same problem: the same
// models. Its UNITS line makes the reader scale every coordinate by F.
TEST(Pipeline, RuleScaleDecomposesALargerLayoutAlike) {
  const std::string layout = readFile(std::string(KERFEL_SOURCE_DIR) + "/tests/data/gen_w1k.ascii");
  const std::string units = "UNITS: 0.001, 1e-09";
  ASSERT_NE(layout.find(units), std::string::npos);
  TempDir data;
  const std::string original = data.file("original.ascii");
  writeFile(original, layout);
  const std::string reference = modelsOf({"-inlib", original});
  ASSERT_FALSE(reference.empty());
  for (const int factor : {3, 5}) {
    std::string scaled = layout;
    scaled.replace(scaled.find(units), units.size(), "UNITS: 0.001, " + std::to_string(factor) + "e-09");
    const std::string scaledFile = data.file("scaled" + std::to_string(factor) + ".ascii");
    writeFile(scaledFile, scaled);
    EXPECT_EQ(modelsOf({"-inlib", scaledFile, "-rulescale", std::to_string(factor)}), reference) << factor;
    EXPECT_NE(modelsOf({"-inlib", scaledFile}), reference) << factor << ": the rules must matter";
  }
}

TEST(Pipeline, LayoutWithoutConflictsSolvesNothing) {
  TempDir work;
  writeFile(work.file("two.ascii"),
            "HEADER 5\nBGNLIB\nLIBNAME t\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n"
            "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 0, 1000: 0, 1000: 40, 0: 40, 0: 0\nENDEL\n"
            "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 500, 1000: 500, 1000: 540, 0: 540, 0: 500\nENDEL\n"
            "ENDSTR\nENDLIB\n");
  SolverDouble solver;
  const RunResult run = runKerfel({"-inlib", "two.ascii"}, work.path(), solver.dir());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(statValue(run.output, "input wires"), 2);
  EXPECT_EQ(statValue(run.output, "ininitial components"), 2);
  EXPECT_EQ(statValue(run.output, "components after simplification"), 0);
  EXPECT_EQ(solver.modelCount(), 0);
}

}  // namespace
