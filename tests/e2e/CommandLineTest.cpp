// The command line as a user meets it: banner, parameter echo, usage and exit statuses.
#include <gtest/gtest.h>

#include "e2e/RunKerfel.h"

namespace {

const char* const kUsage =
    "\n"
    "===========        Kerfel_Orvane13 Usage        ==========\n"
    "\"-help\"          : showing the command help. \n"
    "\"-inlib\"         : followed by input ascii layout name (default: \"c1sim_merged.ascii\"). \n"
    "\"-mindp\"         : followed by an integer, indicate the number of coloring space. \n"
    "\"-usestitch\"     : followed by a bool, whether allow stitch candidates (default: true)\n"
    "\n";

// The output after the banner, which ends with its second frame line.
std::string afterBanner(const std::string& output) {
  const std::string frame(71, '=');
  const size_t second = output.find(frame, output.find(frame) + 1);
  return second == std::string::npos ? output : output.substr(second + frame.size() + 1);
}

TEST(CommandLine, BannerHasCentredTitleAndSixLinesInFrames) {
  TempDir dir;
  const RunResult run = runKerfel({"-help"}, dir.path());
  const std::vector<std::string> lines = splitLines(run.output);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], std::string(71, '='));
  EXPECT_EQ(lines[3], std::string(20, ' ') + "Kerfel_Orvane13 - Version 1.0" + std::string(20, ' '));
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(lines[i].size(), 69u) << lines[i];
  EXPECT_EQ(lines[9], std::string(71, '='));
}

TEST(CommandLine, HelpPrintsUsageAndSucceeds) {
  TempDir dir;
  const RunResult run = runKerfel({"-layer", "3", "-help", "-foo"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(afterBanner(run.output), std::string("STAT | Parameters: -layer 3 -help -foo \n") + kUsage);
}

struct RejectedLine {
  std::vector<std::string> args;
  std::string rejected;
};

class RejectedCommandLine : public ::testing::TestWithParam<RejectedLine> {};

TEST_P(RejectedCommandLine, PrintsTheArgumentAndUsageAndFails) {
  TempDir dir;
  const RunResult run = runKerfel(GetParam().args, dir.path());
  EXPECT_EQ(run.status, 1);
  std::string echo = "STAT | Parameters: ";
  for (const std::string& a : GetParam().args) echo += a + " ";
  EXPECT_EQ(afterBanner(run.output), echo + "\nERROR| can NOT parse: " + GetParam().rejected + "\n" + kUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedCommandLine,
    ::testing::Values(RejectedLine{{"-foo"}, "-foo"}, RejectedLine{{"-layer", "2", "extra"}, "extra"},
                      RejectedLine{{"-inlib"}, "-inlib"}, RejectedLine{{"-layer", "1", "-mindp"}, "-mindp"},
                      RejectedLine{{"-mindp", "abc"}, "abc"}, RejectedLine{{"-layer", "x"}, "x"},
                      RejectedLine{{"-mindp", "0"}, "0"}, RejectedLine{{"-mindp", "12x"}, "12x"},
                      RejectedLine{{"-layer", "-1"}, "-1"}, RejectedLine{{"-usestitch", "yes"}, "yes"},
                      RejectedLine{{"-simlg", "99999999999"}, "99999999999"},
                      RejectedLine{{"-solver", "gurobi"}, "gurobi"}, RejectedLine{{"-timelimit", "0"}, "0"},
                      RejectedLine{{"-timelimit", "inf"}, "inf"}, RejectedLine{{"-threads", "0"}, "0"},
                      RejectedLine{{"-seed", "-3"}, "-3"},
                      RejectedLine{{"-solvertimeout", "0"}, "0"}));

TEST(CommandLine, NoArgumentsReadsTheDefaultLayout) {
  TempDir dir;
  const RunResult run = runKerfel({}, dir.path());
  EXPECT_EQ(afterBanner(run.output), "STAT | Parameters: \nERROR| cannot open file: c1sim_merged.ascii: No such file or directory\n");
  EXPECT_EQ(run.status, 1);
}

TEST(CommandLine, AcceptsAllTenOptionsInAnyOrder) {
  TempDir dir;
  const RunResult run = runKerfel({"-readsmall", "1", "-usestitch", "false", "-prslct", "-1", "-simdg", "0", "-algo",
                                   "7", "-simlg", "1", "-mindp", "200", "-layer", "4", "-inlib", "missing.ascii"},
                                  dir.path());
  EXPECT_EQ(afterBanner(run.output),
            "STAT | Parameters: -readsmall 1 -usestitch false -prslct -1 -simdg 0 -algo 7 -simlg 1 -mindp 200 "
            "-layer 4 -inlib missing.ascii \nERROR| cannot open file: missing.ascii: No such file or directory\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
