// The in-process solver on whole layouts: its solutions pass the result check, and a seed and
// thread count give the same result every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunKerfel.h"

namespace {

struct FastCase {
  const char* name;
  std::string layout;
};

void PrintTo(const FastCase& c, std::ostream* out) { *out << c.name; }

class FastSolverRun : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastSolverRun, PassesTheCheckAndRepeatsForASeed) {
  std::vector<std::string> reports;
  for (const char* threads : {"2", "2", "1"}) {
    TempDir dir;
    const RunResult run = runKerfel({"-inlib", GetParam().layout, "-solver", "fast", "-seed", "5", "-threads", threads,
                                     "-report", dir.file("r.json")},
                                    dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("Warning| component"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("optimality proven"), std::string::npos);
    std::string report = readFile(dir.file("r.json"));
    report = report.substr(report.find("\"totals\""));  // run times differ from run to run
    reports.push_back(report);
  }
  EXPECT_EQ(reports[0], reports[1]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FastSolverRun,
                         ::testing::Values(FastCase{"Sample", std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii"},
                                           FastCase{"Generated1k", std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii"}),
                         [](const ::testing::TestParamInfo<FastCase>& info) { return std::string(info.param.name); });

}  // namespace
