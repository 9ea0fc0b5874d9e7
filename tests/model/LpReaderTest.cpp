/*
 * Checks readLp, which turns LP text back into an IlpModel. Stored captures and freshly built
 * models must come back out of writeLp byte for byte, and spellings the writer never uses must
 * give the writer's rows. Coefficients and right-hand sides of any size must keep their values.
 * Each malformed text must raise LpSyntaxError naming its line and a part of its message, while a
 * file that cannot be read must raise RunError instead.
 */
#include "model/LpReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"
#include "support/IlpTestSupport.h"

namespace {

// The writer's side of every round trip: a read model is compared with this text byte for byte.
std::string lpText(const IlpModel& model) {
  std::ostringstream out;
  model.writeLp(out);
  return out.str();
}

// The models of a stored capture (tests/data/models/*.lp), each without its "\ model <n>" line.
std::vector<std::string> storedModels(const std::string& capture) {
  std::vector<std::string> models;
  for (const std::string& line : splitLines(capture)) {
    // rfind at position 0 only tests whether the line begins with the marker; each marker opens a
    // new empty model, so the marker line itself is never kept.
    if (line.rfind("\\ model ", 0) == 0) {
      models.emplace_back();
    } else {
      // Any other line goes, with a newline after it, into the model opened by the latest marker.
      models.back() += line + "\n";
    }
  }
  return models;
}

// Every model the writer wrote for the test layouts reads back into a model it writes again
// byte for byte.
TEST(LpReader, EveryStoredModelReadsBackToTheSameText) {
  // files counts the .lp captures and checked the models read from them.
  int files = 0, checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KERFEL_TEST_DATA) + "/models")) {
    if (entry.path().extension() != ".lp") continue;
    ++files;
    const std::vector<std::string> models = storedModels(readFile(entry.path().string()));
    for (std::size_t n = 0; n < models.size(); ++n) {
      IlpModel model;
      // The assignment sits inside ASSERT_NO_THROW so that a refused model stops the test with its
      // file and its index in that file.
      ASSERT_NO_THROW(model = readLp(models[n])) << entry.path().filename() << " model " << n;
      ASSERT_EQ(lpText(model), models[n]) << entry.path().filename() << " model " << n;
      ++checked;
    }
  }
  // At least 12 captures, and more models than files, so at least one capture holds several
  // models.
  EXPECT_GE(files, 12);
  EXPECT_GT(checked, files);
}

// What the text does not show directly: the costs, the variables' kinds and numbers, and the
// rows, compared with the writer's own model. End-cuts placed in advance read back as free.
TEST(LpReader, ReadsTheWritersModel) {
  // A fixed seed gives the same 30 random plans on every run; the plan size 2 + round % 12 runs
  // from 2 to 13, round 13 giving 3.
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    Kerfel_Orvane13 driver;
    ilptest::ComponentBuilder builder;
    const IlpModel& written = driver.modelOf(builder.add(driver, ilptest::randomPlan(random, 2 + round % 12)));
    const IlpModel read = readLp(lpText(written));
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(read.variables.size(), written.variables.size());
    for (std::size_t v = 0; v < written.variables.size(); ++v) {
      EXPECT_EQ(read.variables[v].kind, written.variables[v].kind);
      EXPECT_EQ(read.variables[v].first, written.variables[v].first);
      EXPECT_EQ(read.variables[v].second, written.variables[v].second);
      // The text cannot carry placedInAdvance, so every read variable has it false, even where the
      // written one had it true.
      EXPECT_FALSE(read.variables[v].placedInAdvance);
    }
    EXPECT_EQ(read.objective, written.objective);
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (std::size_t r = 0; r < written.rows.size(); ++r) EXPECT_EQ(read.rowText((int)r), written.rowText((int)r));
  }
}

// Forms of the LP format the writer does not use but that mean the same model.
TEST(LpReader, AcceptsTheFormatsOtherSpellings) {
  // The text mixes the case of section names, spells <= and >= as =< and =>, uses a lone < for <=,
  // writes -0, puts comments after a backslash, names a row and leaves out spaces around terms.
  const IlpModel model = readLp(
      "\\ a comment\nMINIMIZE\n c_0_1 + 0.25 s_1_2\nsubject to\n r1: x_0+x_1 -c_0_1=<1\n"
      "x_0 + x_1 + c_0_1 => 1 \\ comment after a row\n x_1 - x_2 - s_1_2 < 0\n x_2 - x_1 - s_1_2 <= -0\n"
      "binaries x_0 x_1 x_2 c_0_1 s_1_2\nend\n");
  ASSERT_EQ(model.variables.size(), 5u);
  EXPECT_EQ(model.name(0), "x_0");
  EXPECT_EQ(model.name(4), "s_1_2");
  // The costs land by variable index: 1 of c_0_1 at 3 and 0.25 of s_1_2 at 4, the order of the
  // Binaries list here.
  EXPECT_EQ(model.objective, (std::vector<double>{0, 0, 0, 1, 0.25}));
  ASSERT_EQ(model.rows.size(), 4u);
  EXPECT_EQ(model.rowText(0), " x_0 + x_1 - c_0_1 <= 1");
  EXPECT_EQ(model.rowText(1), " x_0 + x_1 + c_0_1 >= 1");
  // The -0 right-hand side reads back as 0 and the row name r1 is dropped from the row's text.
  EXPECT_EQ(model.rowText(3), " x_2 - x_1 - s_1_2 <= 0");
}

// A model keeps the coefficients 1 and -1 in a term's word and every other one aside: each
// reads back exactly, in the row's text and in its activity.
TEST(LpReader, KeepsRowCoefficientsOfEverySize) {
  // The values straddle the signed byte limits 127 and -128 and reach 1000000000.
  const std::vector<int> coefficients = {2, -2, 127, -127, 128, -128, -129, 1000, -1000000, 1000000000};
  std::string rows;
  for (int c : coefficients) {
    // A negative coefficient is written as a minus sign apart from its size, e.g. -128 gives " -
    // 128 x_0 + x_1 - c_0_1 <= 1".
    rows += std::string(c < 0 ? " -" : "") + " " + std::to_string(std::abs(c)) + " x_0 + x_1 - c_0_1 <= 1\n";
  }
  const IlpModel model = readLp("Minimize\nobj:  + c_0_1 \nSubject To\n" + rows +
                                "Bounds\n 0 <= c_0_1 <= 1\n 0 <= x_0 <= 1\n 0 <= x_1 <= 1\nBinaries\n c_0_1\n x_0\n x_1\nEnd\n");
  ASSERT_EQ(model.rows.size(), coefficients.size());
  // With only x_0 at 1, a row's activity is its x_0 coefficient alone: the row for -128 has
  // activity -128.
  const std::vector<int> values = {0, 1, 0};  // c_0_1, x_0, x_1
  for (std::size_t r = 0; r < coefficients.size(); ++r) {
    SCOPED_TRACE("coefficient " + std::to_string(coefficients[r]));
    // The row's text must equal the input line exactly, spacing included.
    EXPECT_EQ(model.rowText((int)r), splitLines(rows)[r]);
    EXPECT_EQ(model.rowActivity((int)r, values), coefficients[r]);
  }
}

// A model keeps a right-hand side in one byte when it fits and aside when it does not (-128
// among them, which marks the ones kept aside): each reads back exactly, with its sense, in the
// row's text and in whether the row holds.
TEST(LpReader, KeepsRightHandSidesOfEverySize) {
  const std::vector<int> sides = {0, 1, -1, 127, -127, 128, -128, -129, 1000, -1000000, 1000000000};
  std::string rows;
  for (std::size_t r = 0; r < sides.size(); ++r) {
    // Even rows take <= and odd rows >=, e.g. row 5 reads " x_0 + x_1 - c_0_1 >= 128".
    rows += std::string(" x_0 + x_1 - c_0_1 ") + (r % 2 == 0 ? "<= " : ">= ") + std::to_string(sides[r]) + "\n";
  }
  const IlpModel model = readLp("Minimize\nobj:  + c_0_1 \nSubject To\n" + rows +
                                "Bounds\n 0 <= c_0_1 <= 1\n 0 <= x_0 <= 1\n 0 <= x_1 <= 1\nBinaries\n c_0_1\n x_0\n x_1\nEnd\n");
  ASSERT_EQ(model.rows.size(), sides.size());
  const std::vector<int> values = {0, 1, 0};  // c_0_1, x_0, x_1: activity 1
  for (std::size_t r = 0; r < sides.size(); ++r) {
    SCOPED_TRACE("right-hand side " + std::to_string(sides[r]));
    EXPECT_EQ(model.rowText((int)r), splitLines(rows)[r]);
    EXPECT_EQ(model.rows[(int)r].rhs(), sides[r]);
    // The activity is 1, so row 0 (<= 0) does not hold while row 1 (>= -1) does.
    EXPECT_EQ(model.rowHolds((int)r, values), r % 2 == 0 ? 1 <= sides[r] : 1 >= sides[r]);
  }
}

// One text readLp must refuse, the 1-based line its error must name, and a part of its message.
struct MalformedCase {
  const char* name;
  std::string text;
  int line;
  std::string message;  // a part of the error's text
};

// gtest prints a failing parameter with this, giving the case's name instead of its whole text.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

const std::string kHead = "Minimize\nobj:  + c_0_1 \nSubject To\n";
const std::string kRows = " x_0 + x_1 - c_0_1 <= 1\n x_0 + x_1 + c_0_1 >= 1\n";
const std::string kTail = "Bounds\n 0 <= c_0_1 <= 1\n 0 <= x_0 <= 1\n 0 <= x_1 <= 1\nBinaries\n c_0_1\n x_0\n x_1\nEnd\n";

const MalformedCase kMalformedCases[] = {
    {"Empty", "", 1, "expected Minimize at \"\""},
    {"Maximize", "Maximize\nobj: + c_0_1\n", 1, "expected Minimize at \"Maximize\""},
    {"NoSubjectTo", "Minimize\nobj: + c_0_1\nBounds\n", 3, "expected + or - at \"Bounds\""},
    {"SubjectWithoutTo", "Minimize\nobj: + c_0_1\nSubject\nx_0 <= 1\n", 4, "expected Subject To at \"x_0 <= 1\""},
    {"CostOnAMask", "Minimize\nobj: + x_0\nSubject To\n", 2, "a cost on a variable other than c_ or s_ at \"+ x_0\""},
    {"NegativeCost", "Minimize\nobj: - 2 c_0_1\n", 2, "a negative cost"},
    {"CostTwice", "Minimize\nobj: + c_0_1\n + c_0_1\n", 3, "a variable twice in the objective"},
    {"UnknownName", kHead + " x_0 + y_1 <= 1\n", 4, "expected a variable named c_i_j, s_i_j, x_k, e_l or g_m at \"y_1 <= 1\""},
    {"LeadingZero", kHead + " x_01 <= 1\n", 4, "expected a variable named"},
    {"IndexBeyondInt", kHead + " x_2147483648 <= 1\n", 4, "expected a variable named"},
    {"PairWithoutSecondIndex", kHead + " c_3 <= 1\n", 4, "expected a variable named"},
    {"TwoOperators", kHead + " x_0 + x_1 <= <= 1\n" + kTail, 4, "expected an integer right-hand side at \"<= 1\""},
    {"NoSense", kHead + " x_0 + x_1 1\n", 4, "expected + or - at \"1\""},
    {"Equality", kHead + " x_0 + x_1 = 1\n", 4, "expected <= or >= at \"= 1\""},
    {"FractionalCoefficient", kHead + kRows + " 0.5 x_0 <= 1\n", 6, "not an integer"},
    {"FractionalRightHandSide", kHead + kRows + " x_0 <= 0.5\n", 6, "expected an integer right-hand side"},
    {"EmptyRow", kHead + kRows + " <= 1\n", 6, "a row without terms at \"<= 1\""},
    {"VariableTwiceInARow", kHead + " x_0 + x_1 - x_0 <= 1\n", 4, "a variable twice in one row at \"- x_0 <= 1\""},
    {"HugeCoefficient", kHead + " 2000000000 x_0 <= 1\n", 4, "row coefficients too large"},
    {"TwoConflictsInARow", kHead + " x_0 + c_0_1 + c_1_2 >= 1\n", 4, "a row with 2 c_ or s_ variables"},
    {"TwoCyclesInARow", kHead + " e_0 + e_1 - g_0 - g_1 <= 1\n", 4, "a row with 2 g_ variables"},
    {"ConflictCoefficientTwo", kHead + " x_0 + x_1 - 2 c_0_1 <= 1\n", 4, "coefficient other than 1 or -1"},
    {"BoundOtherThanBinary", kHead + kRows + "Bounds\n 0 <= x_0 <= 2\n", 7, "expected a bound 0 <= name <= 1 at \"0 <= x_0 <= 2\""},
    {"FreeBound", kHead + kRows + "Bounds\n x_0 free\n", 7, "expected a bound 0 <= name <= 1"},
    {"Generals", kHead + kRows + "Generals\n x_0\n", 6, "expected a variable named c_i_j, s_i_j, x_k, e_l or g_m at \"Generals\""},
    {"NoBinaries", kHead + kRows + "End\n", 6, "expected Binaries at \"End\""},
    {"NoEnd", kHead + kRows + "Binaries\n c_0_1\n x_0\n x_1\n", 9, "expected End"},
    {"ListedTwice", kHead + kRows + "Binaries\n c_0_1\n x_0\n x_1\n x_0\nEnd\n", 10, "a variable listed twice in Binaries"},
    {"NotListed", kHead + kRows + "Binaries\n c_0_1\n x_0\nEnd\n", 4, "a variable not listed in Binaries at \"x_1 - c_0_1 <= 1\""},
    {"TextAfterEnd", kHead + kRows + kTail + "x_0\n", 15, "text after End at \"x_0\""},
    {"PairOfMissingMask", "Minimize\nobj:  + c_0_1 \nSubject To\nBinaries\n c_0_1\n x_0\nEnd\n", 2,
     "a pair of masks x_i and x_j that are not both variables of the model"},
    {"UnprintableBytesEscaped", kHead + " x_0 + \x01\"\\b <= 1\n", 4, "at \"\\x01\\\"\\\\b <= 1\""},
    {"LongExcerptCut", kHead + " x_0 + x_1 + x_2 + x_3 + x_4 + x_5 + x_6 + c_0_1 + c_1_2 >= 1\n", 4,
     "at \"x_0 + x_1 + x_2 + x_3 + x_4 + ...\""},
};

// An empty fixture whose only work is to give each MalformedCase to the test below.
class MalformedLp : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedLp, IsRefusedWithItsLine) {
  const MalformedCase& c = GetParam();
  try {
    readLp(c.text);
    // FAIL records the failure and returns; an exception other than LpSyntaxError leaves the test
    // and gtest reports it.
    FAIL() << "read without an error";
  } catch (const LpSyntaxError& error) {
    EXPECT_EQ(error.line(), c.line) << error.what();
    // The message itself must also carry the "line N: " prefix, not only error.line().
    EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.line) + ": "), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// Each case's name becomes its test's name, so the names must be distinct and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(LpReader, MalformedLp, testing::ValuesIn(kMalformedCases),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(LpReader, AFileThatCannotBeReadIsAnError) {
  TempDir dir;
  // A missing file and a directory: neither can be read as a model file.
  for (const std::string& path : {dir.file("missing.lp"), dir.path()}) {
    try {
      readLpFile(path);
      ADD_FAILURE() << path << " read";
    } catch (const LpSyntaxError& error) {
      ADD_FAILURE() << error.what();
    } catch (const RunError& error) {
      EXPECT_NE(std::string(error.what()).find("cannot read the model file " + path), std::string::npos) << error.what();
    }
  }
}

}  // namespace
