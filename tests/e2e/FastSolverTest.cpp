// The in-process solver on whole layouts: its solutions pass the result check, a seed and
// thread count give the same result every time, and -timelimit ends the search.
#include <gtest/gtest.h>

#include <cstdlib>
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
    EXPECT_EQ(report.find("stopped by -timelimit"), std::string::npos);
    report = report.substr(report.find("\"totals\""));  // run times differ from run to run
    reports.push_back(report);
  }
  EXPECT_EQ(reports[0], reports[1]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FastSolverRun,
                         ::testing::Values(FastCase{"Sample", std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii"},
                                           FastCase{"Generated1k", std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii"}),
                         [](const ::testing::TestParamInfo<FastCase>& info) { return std::string(info.param.name); });

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

double totalObjective(const std::string& report) {
  const std::size_t totals = report.find("\"totals\"");
  const std::size_t objective = report.find("\"objective\": ", totals);
  return totals == std::string::npos || objective == std::string::npos ? -1.0
                                                                        : std::strtod(report.c_str() + objective + 13, nullptr);
}

struct ThreadsRun {
  double objective;
  std::string masks;  // the decomposed layer as -outlib writes it
};

ThreadsRun runWithThreads(const std::string& layout, int threads) {
  TempDir dir;
  const RunResult run = runKerfel({"-inlib", layout, "-solver", "fast", "-seed", "1", "-threads", std::to_string(threads),
                                   "-report", dir.file("r.json"), "-outlib", dir.file("out.ascii")},
                                  dir.path());
  EXPECT_EQ(run.status, 0) << run.output;
  return {totalObjective(readFile(dir.file("r.json"))), readFile(dir.file("out.ascii"))};
}

class FastSolverThreads : public ::testing::TestWithParam<int> {};

// More threads add runs to those of one thread and change none of them, so the objective is
// never above one thread's; nor does it depend on which thread finishes first. The generated
// layout is one large component, which one thread anneals in a single run.
TEST_P(FastSolverThreads, NeverWorseThanOneThreadAndTheSameEveryTime) {
  const std::string layout = std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii";
  const ThreadsRun one = runWithThreads(layout, 1);
  const ThreadsRun first = runWithThreads(layout, GetParam());
  const ThreadsRun second = runWithThreads(layout, GetParam());
  ASSERT_GT(one.objective, 0.0);
  EXPECT_LE(first.objective, one.objective + 1e-9);
  EXPECT_EQ(first.objective, second.objective);
  EXPECT_EQ(first.masks, second.masks);
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, FastSolverThreads, ::testing::Values(2, 3, 4, 16, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return "Threads" + std::to_string(info.param); });

struct TimeLimitCase {
  const char* name;
  std::string layout;
  const char* threads;
};

void PrintTo(const TimeLimitCase& c, std::ostream* out) { *out << c.name; }

class FastSolverTimeLimit : public ::testing::TestWithParam<TimeLimitCase> {
 protected:
  std::string report(std::vector<std::string> extra) {
    TempDir dir;
    std::vector<std::string> args = {"-inlib", GetParam().layout, "-solver", "fast", "-seed", "5", "-threads",
                                     GetParam().threads, "-report", dir.file("r.json")};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = runKerfel(args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("Warning| component"), std::string::npos) << run.output;
    return readFile(dir.file("r.json"));
  }
};

// A time limit that has run out before the first move: every component keeps its start, which
// satisfies its model but costs more than the search would find, and its header says that the
// limit stopped the search.
TEST_P(FastSolverTimeLimit, ThatHasRunOutKeepsEveryStartAndSaysSo) {
  const std::string limited = report({"-timelimit", "1e-9"});
  const std::size_t components = occurrences(limited, "\"solver_header\"");
  EXPECT_GE(components, 1u);
  EXPECT_EQ(occurrences(limited, "optimality proven = no ; best bound = unknown ; stopped by -timelimit\""), components)
      << limited;
  const std::string searched = report({});
  EXPECT_GT(totalObjective(limited), totalObjective(searched));
}

// A limit farther away than the clock reaches (1e10 s is past its end) bounds nothing: the
// result is that of a run without a limit.
TEST_P(FastSolverTimeLimit, BeyondTheClockActsAsNone) {
  const double searched = totalObjective(report({}));
  for (const char* seconds : {"1e10", "10000000000", "1e300"}) {
    const std::string limited = report({"-timelimit", seconds});
    EXPECT_EQ(limited.find("stopped by -timelimit"), std::string::npos) << seconds;
    EXPECT_EQ(totalObjective(limited), searched) << seconds;
  }
}

// The sample's components are small enough to be searched exhaustively after the annealing;
// the generated layout's one component is annealed twice at once, with two seeds.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FastSolverTimeLimit,
    ::testing::Values(TimeLimitCase{"SampleExact", std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii", "1"},
                      TimeLimitCase{"Generated1kTwoRuns", std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii", "2"}),
    [](const ::testing::TestParamInfo<TimeLimitCase>& info) { return std::string(info.param.name); });

}  // namespace
