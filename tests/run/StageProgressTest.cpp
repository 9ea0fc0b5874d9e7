// Progress lines: the share of the stage done as its counter says when the line is written,
// counted from any number of threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "run/StageProgress.h"

namespace {

// Everything written to a temporary file so far.
std::string contents(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text.push_back((char)c);
  return text;
}

struct ShareCase {
  long long total;  // given when the stage starts
  long long setTotal;  // set by the stage later; 0: not set
  long long done;
  const char* line;
};

class ProgressShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ProgressShare, ShowsTheWorkDoneOfTheTotal) {
  const ShareCase& c = GetParam();
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  WorkCounter work;
  work.add(99);  // a stage before this one
  {
    StageProgress progress(out, "reading the layout", 0, work, "bytes", c.total);
    if (c.setTotal > 0) work.setTotal(c.setTotal);
    work.add(c.done);
    progress.report(20);
  }
  EXPECT_EQ(contents(out), c.line);
  std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressShare,
    ::testing::Values(
        ShareCase{4000, 0, 1500, "Progress| reading the layout: 20 s so far, 1500 of 4000 bytes done\n"},
        ShareCase{WorkCounter::kUnknownTotal, 4000, 0, "Progress| reading the layout: 20 s so far, 0 of 4000 bytes done\n"},
        ShareCase{WorkCounter::kUnknownTotal, 0, 1500, "Progress| reading the layout: 20 s so far, 1500 bytes done\n"},
        // A file that grew while it was read: never more done than the total.
        ShareCase{4000, 0, 4100, "Progress| reading the layout: 20 s so far, 4000 of 4000 bytes done\n"}));

// Threads counting at once lose no count, and a line written while they count shows a share
// between nothing and all.
TEST(StageProgress, CountsEveryUnitOfWorkDoneOnAnyThread) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  constexpr int kThreads = 4, kEach = 100000;
  WorkCounter work;
  {
    StageProgress progress(out, "colour assignment", 0, work, "components", (long long)kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&work] {
        for (int k = 0; k < kEach; ++k) work.add();
      });
    }
    progress.report(10);
    for (std::thread& thread : threads) thread.join();
    progress.report(20);
  }
  const std::string text = contents(out);
  std::fclose(out);
  long long during = -1;
  ASSERT_EQ(std::sscanf(text.c_str(), "Progress| colour assignment: 10 s so far, %lld of 400000 components done\n", &during),
            1)
      << text;
  EXPECT_GE(during, 0);
  EXPECT_LE(during, 400000);
  EXPECT_NE(text.find("Progress| colour assignment: 20 s so far, 400000 of 400000 components done\n"), std::string::npos)
      << text;
}

}  // namespace
