/*
 * Tests how the driver reads a solver's solution file back into one component: mask values become
 * the nodes' final colours, and end-cut values become the candidates' use flags. A fixture builds
 * a three-node component, writes problem.sol, calls parseIlpSolution and then reads the stored
 * colours and flags. The table cases cover accepted number forms, skipped comment lines and
 * warnings about foreign names. The other tests expect endsRunWith to see the run end on bad
 * input, with nothing stored.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/IlpTestSupport.h"
#include "support/RunErrorCheck.h"
#include "run/Kerfel_Orvane13.h"

namespace {

// Three nodes; candidate 0 still to be decided, candidate 1 pre-selected.
const ilptest::ComponentPlan kComponent{3, {{0, 1}, {1, 2}}, {}, {{0, 1, false, {}}, {1, 2, true, {}}}};

class ReadbackTest : public ::testing::Test {
 protected:
  // Each test gets a fresh driver holding only this component, which the messages name as
  // component 0.
  void SetUp() override { m_component = m_builder.add(m_driver, kComponent); }

  // Reads the solution text back and returns what was printed.
  std::string readBack(const std::string& solution) {
    // parseIlpSolution is given only the component; the file it reads is problem.sol, the name its
    // messages quote, so the text must be written there first.
    ilptest::writeFile("problem.sol", solution);
    ::testing::internal::CaptureStdout();
    m_driver.parseIlpSolution(m_component);
    return ::testing::internal::GetCapturedStdout();
  }

  // One final colour per node, in node order; after a failed read every entry is still -1.
  std::vector<int> colors() const {
    std::vector<int> result;
    for (mySuperShape* node : m_driver.m_DGs[m_component]) result.push_back(node->getMultiColorFinal());
    return result;
  }

  // One use flag per end-cut, in candidate order; the pre-selected candidate 1 reads true even
  // when the file gives e_1 the value 0.
  std::vector<bool> uses() const {
    std::vector<bool> result;
    for (Endcut* cut : m_driver.m_endCuts[m_component]) result.push_back(cut->getUse());
    return result;
  }

  // Declared first, so it is constructed before and destroyed after the builder and driver.
  ilptest::ScopedWorkDir m_dir;
  ilptest::ComponentBuilder m_builder;
  Kerfel_Orvane13 m_driver;
  int m_component = 0;
};

struct ReadbackCase {
  const char* name;
  std::string solution;
  std::vector<int> colors;
  std::vector<bool> uses;
  std::vector<std::string> printed;  // texts expected in the output; none means silent
};

void PrintTo(const ReadbackCase& c, std::ostream* out) { *out << c.name; }

const ReadbackCase kReadbackCases[] = {
    {"PlainSolution", "# Objective value = 0\nc_0_1 0\nx_0 1\nx_1 0\nx_2 1\ne_0 1\ne_1 0\n", {1, 0, 1}, {true, true}, {}},
    {"SolverNumberFormsRounded",
     "#\nx_0 0.9999999999999999\nx_1 1e-10\nx_2 -0\ne_0 1.000001\ne_1 -0.0\ns_0_2 -1e-7\n",
     {1, 0, 0},
     {true, true},
     {}},
    {"FurtherCommentLinesSkipped", "# Solution for model obj\n# Objective value = 1.2\nx_2 1\nx_0 0\nx_1 0\ne_0 0\ne_1 0\n",
     {0, 0, 1}, {false, true}, {}},
    {"NamesOutsideTheComponentIgnored",
     "#\nx_3 1\ne_2 1\nx_-1 1\nxylo 1\ne_ 1\nx_1 1\nx_0 0\nx_2 0\ne_0 0\ne_1 0\n",
     {0, 1, 0},
     {false, true},
     {"Warning| problem.sol line 2: x_3 is not a variable of component 0", "line 3: e_2", "line 4: x_-1",
      "line 5: xylo", "line 6: e_"}},
};

class ReadbackCasesTest : public ReadbackTest, public ::testing::WithParamInterface<ReadbackCase> {};

TEST_P(ReadbackCasesTest, StoresColoursAndPlacedCandidates) {
  const ReadbackCase& c = GetParam();
  const std::string printed = readBack(c.solution);
  EXPECT_EQ(colors(), c.colors);
  EXPECT_EQ(uses(), c.uses);
  // Each expected text may appear anywhere in the output, but an empty list demands empty output.
  for (const std::string& text : c.printed) EXPECT_NE(printed.find(text), std::string::npos) << text << " in\n" << printed;
  if (c.printed.empty()) {
    EXPECT_EQ(printed, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Solutions, ReadbackCasesTest, ::testing::ValuesIn(kReadbackCases),
                         [](const ::testing::TestParamInfo<ReadbackCase>& info) { return std::string(info.param.name); });

// A solution must give every mask and end-cut (a pre-selected one too); the first one left out
// is named with the count, and nothing of the solution is stored. The header is never a value,
// however it begins and however long it is.
TEST_F(ReadbackTest, SolutionWithoutEveryMaskAndCutEndsTheRun) {
  // This line starts like a value line, yet as the first line it is taken as the header, so x_2 is
  // the missing value.
  const std::string longHeader = "x_2 1 " + std::string(300, '#');
  const struct {
    std::string solution;
    const char* error;
  } cases[] = {
      {"#\nx_0 1\n", "^ERROR\\| the solver gave no value to x_1 in component 0 \\(4 masks and end-cuts without a value\\)\n$"},
      {"# Objective value = 0\n", "no value to x_0 in component 0 \\(5 masks"},
      {"", "no value to x_0 in component 0 \\(5 masks"},
      {"#\nx_3 1\ne_7 1\nmask 1\nc_0_1 0\ns_0_2 0\n", "no value to x_0 in component 0 \\(5 masks"},
      {"#\nx_0 0\nx_1 0\nx_2 0\ne_0 1\n", "no value to e_1 in component 0 \\(1 masks"},
      {"x_0 1\nx_1 1\nx_2 0\ne_0 0\ne_1 0\n", "no value to x_0 in component 0 \\(1 masks"},
      {longHeader + "\nx_0 0\nx_1 0\ne_0 0\ne_1 0\n", "no value to x_2 in component 0 \\(1 masks"},
  };
  // The count covers the three masks and two end-cuts. The empty file and the one holding only
  // foreign names lack all 5, and a file starting with x_0 1 loses that line as its header,
  // leaving only x_0 missing.
  for (const auto& c : cases) {
    ilptest::writeFile("problem.sol", c.solution);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(endsRunWith([&] { m_driver.parseIlpSolution(m_component); }, 1, c.error)) << c.solution;
    ::testing::internal::GetCapturedStdout();
    // The flags stay as built: false for the undecided candidate and true for the pre-selected
    // one.
    EXPECT_EQ(colors(), std::vector<int>(3, -1)) << c.solution;
    EXPECT_EQ(uses(), (std::vector<bool>{false, true})) << c.solution;
  }
}

// A model without variables needs no values: a header alone, or nothing at all, solves it.
TEST(ReadbackOfAnEmptyModel, AcceptsASolutionWithoutValues) {
  ilptest::ScopedWorkDir dir;
  ilptest::ComponentBuilder builder;
  Kerfel_Orvane13 driver;
  // A plan of zero nodes and no pairs yields a model without variables.
  const int component = builder.add(driver, ilptest::ComponentPlan{0, {}, {}, {}});
  ASSERT_TRUE(driver.modelOf(component).variables.empty());
  for (const char* solution : {"# Objective value = 0\n", ""}) {
    ilptest::writeFile("problem.sol", solution);
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(driver.parseIlpSolution(component)) << solution;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
}

// The header goes into the report: a long one is cut to its first 1000 bytes; names and values
// quoted in messages are short and escaped.
TEST_F(ReadbackTest, SolverTextIsQuotedBounded) {
  const std::string values = "x_0 1\nx_1 0\nx_2 1\ne_0 1\ne_1 0\n";
  readBack("# " + std::string(5000000, 'h') + "\n" + values);
  // The 2 bytes of "# " plus 998 bytes of h make up the first 1000 bytes, followed by "...".
  ASSERT_EQ(m_driver.m_solverFigures[m_component].header, "# " + std::string(998, 'h') + "...");
  EXPECT_EQ(colors(), (std::vector<int>{1, 0, 1}));

  // A 5000-digit value ends in a control byte; the message shows only its first 40 digits and
  // "...", so that byte never reaches the output.
  ilptest::writeFile("problem.sol", "#\nx_0 " + std::string(5000, '7') + "\x01\n");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(endsRunWith([&] { m_driver.parseIlpSolution(m_component); }, 1,
                          "^ERROR\\| problem\\.sol line 2: x_0 has no integer value \\(found \"7{40}\\.\\.\\.\"\\)\n$"));
  ::testing::internal::GetCapturedStdout();
}

TEST_F(ReadbackTest, MissingSolutionFileEndsTheRun) {
  EXPECT_TRUE(endsRunWith([&] { m_driver.parseIlpSolution(m_component); }, 1,
                          "ERROR\\| cannot open ILP solution file problem.sol"));
}

TEST_F(ReadbackTest, ValueThatIsNotAnIntegerEndsTheRun) {
  const struct {
    const char* solution;
    const char* error;
  } cases[] = {
      {"#\nx_0 0.5\n", "ERROR\\| problem.sol line 2: x_0 has no integer value \\(found \"0.5\"\\)"},
      {"#\nx_0 1\nc_0_1 0.99\n", "line 3: c_0_1 has no integer value"},
      {"#\nx_0 one\n", "line 2: x_0 has no integer value \\(found \"one\"\\)"},
      {"#\nx_0 1x\n", "found \"1x\""},
      {"#\nx_0\n", "line 2: x_0 has no integer value \\(found \"\"\\)"},
      {"#\ne_0 nan\n", "found \"nan\""},
      {"#\nx_0 1e300\n", "found \"1e300\""},
  };
  // Each form fails the integer test: a fraction, 0.99 (beyond the rounding allowed), a word,
  // trailing characters, an empty value, nan, and 1e300, which is integral but still rejected.
  for (const auto& c : cases) {
    ilptest::writeFile("problem.sol", c.solution);
    EXPECT_TRUE(endsRunWith([&] { m_driver.parseIlpSolution(m_component); }, 1, c.error)) << c.solution;
  }
}

// Every variable is 0 or 1: a mask of 2 or 3 is no mask of this decomposition, and nothing of
// such a solution is stored.
TEST_F(ReadbackTest, ValueOutsideZeroOneEndsTheRun) {
  const struct {
    const char* solution;
    const char* error;
  } cases[] = {
      {"#\nx_0 2\n", "^ERROR\\| the solver gave x_0 the value 2 in component 0; a 0-1 variable takes 0 or 1\n$"},
      {"#\nx_1 3\nx_0 1\n", "gave x_1 the value 3"},
      {"#\nx_2 -1\n", "gave x_2 the value -1"},
      {"#\ne_0 2\n", "gave e_0 the value 2"},
      {"#\nc_0_1 5\n", "gave c_0_1 the value 5"},
  };
  for (const auto& c : cases) {
    ilptest::writeFile("problem.sol", c.solution);
    EXPECT_TRUE(endsRunWith([&] { m_driver.parseIlpSolution(m_component); }, 1, c.error)) << c.solution;
    // x_1 3 comes ahead of a valid x_0, yet no colour is stored, so the range check ends the read
    // before anything is kept.
    EXPECT_EQ(colors(), std::vector<int>(3, -1)) << c.solution;
  }
}

}  // namespace
