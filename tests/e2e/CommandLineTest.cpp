// The command line as a user meets it: banner, parameter echo, usage and exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "e2e/RunKerfel.h"

namespace {

// The first lines of the usage; one line for each further option follows, then an empty line.
const char* const kUsageHead =
    "\n"
    "===========        Kerfel_Orvane13 Usage        ==========\n"
    "\"-help\"          : showing the command help. \n"
    "\"-inlib\"         : followed by input ascii layout name (default: \"c1sim_merged.ascii\"). \n"
    "\"-mindp\"         : followed by an integer, indicate the number of coloring space. \n"
    "\"-usestitch\"     : followed by a bool, whether allow stitch candidates (default: true)\n";

// What follows the usage head: one line for each further option, then an empty line.
::testing::AssertionResult isUsageTail(const std::string& text) {
  const std::regex optionLine("(\"-[a-z]+\" *: [^\n]+\n)*\n");
  if (std::regex_match(text, optionLine)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not option lines and an empty line:\n" << text;
}

// Output that is the expected text followed by the whole usage.
::testing::AssertionResult endsWithUsage(const std::string& output, const std::string& expected) {
  const std::string head = expected + kUsageHead;
  if (output.compare(0, head.size(), head) != 0)
    return ::testing::AssertionFailure() << "expected\n" << head << "\nat the start of\n" << output;
  return isUsageTail(output.substr(head.size()));
}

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
  EXPECT_TRUE(endsWithUsage(afterBanner(run.output), "STAT | Parameters: -layer 3 -help -foo \n"));
}

// Every option of the README's table has its line in the usage.
TEST(CommandLine, HelpNamesEveryOption) {
  TempDir dir;
  const std::string usage = runKerfel({"-help"}, dir.path()).output;
  const std::string readme = readFile(std::string(KERFEL_SOURCE_DIR) + "/README.md");
  const std::regex tableRow("\n\\| `(-[a-z]+)`(?:, `(-[a-z]+)`)? \\|");
  int options = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), tableRow), end; it != end; ++it) {
    for (int k = 1; k <= 2; ++k) {
      if (!(*it)[k].matched) continue;
      ++options;
      EXPECT_NE(usage.find("\n\"" + (*it)[k].str() + "\" "), std::string::npos) << (*it)[k] << " not in the usage";
    }
  }
  EXPECT_GE(options, 20);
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
  EXPECT_TRUE(endsWithUsage(afterBanner(run.output), echo + "\nERROR| can NOT parse: " + GetParam().rejected + "\n"));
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
                      RejectedLine{{"-solvertimeout", "0"}, "0"}, RejectedLine{{"-complete", "yes"}, "yes"},
                      RejectedLine{{"-complete", "1.5"}, "1.5"}, RejectedLine{{"-layer", "1", "-complete"}, "-complete"},
                      RejectedLine{{"-maxmemory", "0"}, "0"}, RejectedLine{{"-progress", "-1"}, "-1"}));

// Lines reach a file or a pipe as they are printed: while the run waits for its input (a named
// pipe here), its parameter line is already in its output file.
TEST(CommandLine, OutputIsWrittenLineByLine) {
  TempDir dir;
  const std::string input = dir.file("layout.ascii");
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const pid_t run = startKerfel({"-inlib", input, "-solver", "fast"}, dir.path(), dir.file("stdout.txt"));
  ASSERT_GT(run, 0);
  const int writer = open(input.c_str(), O_WRONLY);  // returns once the run opens its input
  ASSERT_GE(writer, 0);
  EXPECT_NE(readFile(dir.file("stdout.txt")).find("STAT | Parameters: -inlib"), std::string::npos);
  const std::string layout = readFile(std::string(KERFEL_SOURCE_DIR) + "/tests/data/gen_w1k.ascii");
  EXPECT_EQ(write(writer, layout.data(), layout.size()), (ssize_t)layout.size());
  close(writer);
  int status = -1;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir.file("stdout.txt"));
}

// A stage that takes longer than "-progress" seconds says so on standard error, here the
// reading of a layout whose writer waits, with the bytes read so far (from a pipe, whose size is
// not known, no total): none before the writer writes, then all of the lines it has written.
// Standard output keeps only its own lines.
TEST(CommandLine, LongStagesReportProgressOnStandardError) {
  TempDir dir;
  const std::string input = dir.file("layout.ascii");
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const pid_t run = startKerfel({"-inlib", input, "-solver", "fast", "-progress", "1"}, dir.path(), dir.file("stdout.txt"),
                                "", dir.file("stderr.txt"));
  ASSERT_GT(run, 0);
  const int writer = open(input.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  auto reports = [&](const std::string& line) {
    bool reported = false;
    for (int attempt = 0; attempt < 600 && !reported; ++attempt) {
      reported = readFile(dir.file("stderr.txt")).find(line) != std::string::npos;
      if (!reported) usleep(50000);
    }
    return reported;
  };
  EXPECT_TRUE(reports("Progress| reading the layout: 1 s so far, 0 bytes done\n")) << readFile(dir.file("stderr.txt"));
  const std::string layout = readFile(std::string(KERFEL_SOURCE_DIR) + "/tests/data/gen_w1k.ascii");
  const size_t firstPart = layout.find('\n', layout.size() / 2) + 1;
  EXPECT_EQ(write(writer, layout.data(), firstPart), (ssize_t)firstPart);
  EXPECT_TRUE(reports(" s so far, " + std::to_string(firstPart) + " bytes done\n")) << readFile(dir.file("stderr.txt"));
  EXPECT_EQ(write(writer, layout.data() + firstPart, layout.size() - firstPart), (ssize_t)(layout.size() - firstPart));
  close(writer);
  int status = -1;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(dir.file("stdout.txt")).find("Progress|"), std::string::npos);
}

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
