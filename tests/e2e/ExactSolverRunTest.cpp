// "-solver exact" on whole layouts: small components are proven optimal, the solutions pass the
// result check, the quality lines say so, and the proven objective is never above the fast one.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "RunKerfel.h"

namespace {

const std::string kSample = std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii";

double totalObjective(const std::string& report) {
  std::smatch m;
  const std::regex objective("\"totals\": \\{[^}]*\"objective\": ([0-9.]+)");
  return std::regex_search(report, m, objective) ? std::stod(m[1]) : -1.0;
}

double reportedObjective(const std::string& solver) {
  TempDir dir;
  const RunResult run = runKerfel({"-inlib", kSample, "-solver", solver, "-report", dir.file("r.json")}, dir.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Warning| component"), std::string::npos) << run.output;
  return totalObjective(readFile(dir.file("r.json")));
}

TEST(ExactSolverRun, ProvesTheSampleAndReportsIt) {
  TempDir dir;
  const RunResult run = runKerfel({"-inlib", kSample, "-solver", "exact"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("STAT | runtime of color assignment = "), std::string::npos);
  EXPECT_NE(run.output.find("STAT | # of components proven optimal = 2\nSTAT | total gap = 0\n"), std::string::npos)
      << run.output;
}

TEST(ExactSolverRun, NeverWorseThanTheFastSolver) {
  const double exact = reportedObjective("exact");
  const double fast = reportedObjective("fast");
  ASSERT_GT(exact, 0.0);
  EXPECT_LE(exact, fast + 1e-9);
}

TEST(ExactSolverRun, OtherSolversPrintNoQualityLines) {
  TempDir dir;
  const RunResult run = runKerfel({"-inlib", kSample, "-solver", "fast"}, dir.path());
  EXPECT_EQ(run.output.find("proven optimal"), std::string::npos);
  EXPECT_EQ(run.output.find("total gap"), std::string::npos);
}

// Stopped before the first relaxation of its large component is solved, a run still knows a
// bound (no cost is negative) and writes finite numbers: JSON has no infinity.
TEST(ExactSolverRun, StoppedAtOnceReportsFiniteBounds) {
  TempDir dir;
  const RunResult run = runKerfel({"-inlib", std::string(KERFEL_SOURCE_DIR) + "/tests/data/gen_w1k.ascii", "-solver",
                                   "exact", "-timelimit", "0.001", "-report", dir.file("r.json")},
                                  dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string report = readFile(dir.file("r.json"));
  EXPECT_EQ(std::regex_search(report, std::regex(":\\s*-?(inf|nan)")), false) << report;
  EXPECT_EQ(std::regex_search(report, std::regex("\"best_bound\": -")), false) << report;
  std::smatch gap;
  ASSERT_TRUE(std::regex_search(run.output, gap, std::regex("STAT \\| total gap = ([0-9.e+]+)\n"))) << run.output;
  EXPECT_GT(std::stod(gap[1]), 0.0);
}

}  // namespace
