// How each option changes the run state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "run/global.h"

namespace {

// Parses args (without the program name) on a fresh run object; stdout is captured away.
struct Parsed {
  // The program name goes first so that argv has the shape main receives. argv points into the
  // by-value args, which lives until this constructor ends. run already holds its defaults when
  // the body runs.
  explicit Parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "kerfel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Capturing stdout lets tests compare the parameter echo and the error lines exactly.
    testing::internal::CaptureStdout();
    accepted = run.parseParameters((int)argv.size(), argv.data());
    output = testing::internal::GetCapturedStdout();
  }
  Kerfel_Orvane13 run;
  bool accepted;
  std::string output;
};

TEST(KerfelParameters, DefaultsHoldWithoutArguments) {
  Parsed p({});
  EXPECT_TRUE(p.accepted);
  // After this prefix the parser echoes each argument followed by a blank; with no arguments only
  // the prefix and the line end remain.
  EXPECT_EQ(p.output, "STAT | Parameters: \n");
  EXPECT_EQ(p.run.m_libFileName, "c1sim_merged.ascii");
  EXPECT_EQ(p.run.m_layer, 1);
  EXPECT_EQ(p.run.m_simLg, 2);
  EXPECT_TRUE(p.run.m_bUseStitch);
  EXPECT_FALSE(p.run.m_bPreSelect);
  EXPECT_FALSE(p.run.m_bComplete);
  EXPECT_DOUBLE_EQ(p.run.m_alpha, 0.1);
  EXPECT_EQ(p.run.m_rules.minDpDist, 120);
}

TEST(KerfelParameters, MindpChangesSpacingButNotEndCutLimits) {
  Parsed p({"-mindp", "200"});
  EXPECT_TRUE(p.accepted);
  EXPECT_EQ(p.run.m_rules.minDpDist, 200);
  // The end-cut and edge limits keep their defaults of 15, 120 and 15, so -mindp changes none of
  // them.
  EXPECT_EQ(p.run.m_rules.minEcWidth, 15);
  EXPECT_EQ(p.run.m_rules.maxEcWidth, 120);
  EXPECT_EQ(p.run.m_rules.minEdgeWidth, 15);
  // Another run keeps its own spacing.
  EXPECT_EQ(Parsed({}).run.m_rules.minDpDist, 120);
}

TEST(KerfelParameters, SolverOptionsAreStored) {
  Parsed script({});
  EXPECT_EQ(script.run.m_solverName, "script");
  EXPECT_EQ(script.run.m_solverSettings.threads, 1);
  Parsed fast({"-solver", "fast", "-timelimit", "2.5", "-seed", "7", "-threads", "3"});
  EXPECT_TRUE(fast.accepted);
  EXPECT_EQ(fast.run.m_solverName, "fast");
  EXPECT_DOUBLE_EQ(fast.run.m_solverSettings.timeLimit, 2.5);
  EXPECT_EQ(fast.run.m_solverSettings.seed, 7ul);
  EXPECT_EQ(fast.run.m_solverSettings.threads, 3);
  // The last -solver wins, as with any repeated option.
  EXPECT_EQ(Parsed({"-solver", "fast", "-solver", "script"}).run.m_solverName, "script");
}

TEST(KerfelParameters, RepeatedOptionOverwrites) {
  Parsed p({"-layer", "2", "-inlib", "a.ascii", "-layer", "5"});
  // The later -layer wins, while the -inlib between the two still applies.
  EXPECT_EQ(p.run.m_layer, 5);
  EXPECT_EQ(p.run.m_libFileName, "a.ascii");
}

struct BoolCase {
  std::string option, value;
  // Each row sets one option; the other three columns hold the defaults, useStitch true and the
  // rest false.
  bool useStitch, preSelect, readSmall, complete;
};

class BooleanOptions : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BooleanOptions, IntegerAndWordValues) {
  const BoolCase& c = GetParam();
  Parsed p({c.option, c.value});
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.run.m_bUseStitch, c.useStitch);
  EXPECT_EQ(p.run.m_bPreSelect, c.preSelect);
  EXPECT_EQ(p.run.m_bReadSmall, c.readSmall);
  EXPECT_EQ(p.run.m_bComplete, c.complete);
}

// The words true and false work for each option. For integers, -usestitch and -readsmall count
// only values above zero as true, while -prslct and -complete count any value but zero as true.
INSTANTIATE_TEST_SUITE_P(Cases, BooleanOptions,
                         ::testing::Values(BoolCase{"-usestitch", "0", false, false, false, false},
                                           BoolCase{"-usestitch", "-1", false, false, false, false},
                                           BoolCase{"-usestitch", "2", true, false, false, false},
                                           BoolCase{"-usestitch", "false", false, false, false, false},
                                           BoolCase{"-usestitch", "true", true, false, false, false},
                                           BoolCase{"-prslct", "-1", true, true, false, false},
                                           BoolCase{"-prslct", "0", true, false, false, false},
                                           BoolCase{"-prslct", "true", true, true, false, false},
                                           BoolCase{"-readsmall", "1", true, false, true, false},
                                           BoolCase{"-readsmall", "-1", true, false, false, false},
                                           BoolCase{"-complete", "1", true, false, false, true},
                                           BoolCase{"-complete", "-3", true, false, false, true},
                                           BoolCase{"-complete", "0", true, false, false, false},
                                           BoolCase{"-complete", "true", true, false, false, true},
                                           BoolCase{"-complete", "false", true, false, false, false}));

// -simlg accepts 0, below its default of 2; -algo and -simdg are only stored.
TEST(KerfelParameters, SimplificationAndStoredOnlyOptions) {
  Parsed p({"-simlg", "0", "-algo", "3", "-simdg", "4"});
  EXPECT_EQ(p.run.m_simLg, 0);
  EXPECT_EQ(p.run.m_algo, 3);
  EXPECT_EQ(p.run.m_simDg, 4);
}

// The value a numeric option left in the run, to compare with what was asked for.
double storedValue(const Kerfel_Orvane13& run, const std::string& option) {
  // Every field comes back as a double, so one EXPECT_DOUBLE_EQ serves int, seed and time values
  // alike. Any option not listed here is taken to be -timelimit.
  if (option == "-layer") return run.m_layer;
  if (option == "-cutlayer") return run.m_cutLayer;
  if (option == "-markerlayer") return run.m_markerLayer;
  if (option == "-mindp") return run.m_rules.minDpDist;
  if (option == "-seed") return (double)run.m_solverSettings.seed;
  if (option == "-threads") return run.m_solverSettings.threads;
  if (option == "-solvertimeout") return run.m_solverSettings.solverTimeout;
  if (option == "-simlg") return run.m_simLg;
  if (option == "-algo") return run.m_algo;
  if (option == "-simdg") return run.m_simDg;
  if (option == "-maxmemory") return run.m_maxMemoryMegabytes;
  return run.m_solverSettings.timeLimit;
}

struct NumberCase {
  std::string option, value;
  bool accepted;
  double stored;  // of an accepted value
};

// Names each row by its option and value in test output.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.option << " '" << c.value << "'"; }

class NumericOptions : public ::testing::TestWithParam<NumberCase> {};

// Every numeric option takes one number syntax within its own range; anything else is the
// can-NOT-parse error naming the value.
TEST_P(NumericOptions, AcceptOnlyPlainNumbersInRange) {
  const NumberCase& c = GetParam();
  Parsed p({c.option, c.value});
  EXPECT_EQ(p.accepted, c.accepted);
  if (c.accepted) {
    EXPECT_DOUBLE_EQ(storedValue(p.run, c.option), c.stored);
  } else {
    // A refused value leaves the echo line followed by one error line that repeats the value as
    // given.
    EXPECT_EQ(p.output, "STAT | Parameters: " + c.option + " " + c.value + " \nERROR| can NOT parse: " + c.value + "\n");
  }
}

NumberCase ok(const std::string& option, const std::string& value, double stored) { return {option, value, true, stored}; }
// stored is not read for refused rows, so it is set to 0.
NumberCase bad(const std::string& option, const std::string& value) { return {option, value, false, 0}; }

// The rows set these limits: -layer 0 to 32666, -cutlayer and -markerlayer up to 32767, -mindp 1
// to 100000000, -seed 0 to 2147483647, -threads and -maxmemory at least 1, -simlg down to
// -2147483648. A leading plus is accepted, but a sign alone, a doubled sign or an empty value is
// not. -timelimit needs digits on both sides of a decimal point and refuses 1e400 and 1e-400,
// which a double cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Ranges, NumericOptions,
    ::testing::Values(
        // Layers: GDSII numbers, and room for the default end-cut and marker layers above "-layer".
        ok("-layer", "0", 0), ok("-layer", "+7", 7), ok("-layer", "32666", 32666), bad("-layer", "32667"),
        bad("-layer", "2147483647"), bad("-layer", "-1"), ok("-cutlayer", "32767", 32767), bad("-cutlayer", "32768"),
        ok("-markerlayer", "32767", 32767), bad("-markerlayer", "32768"),
        // Spacing: small enough that grown boxes near the coordinate limit stay within an int.
        ok("-mindp", "1", 1), ok("-mindp", "100000000", 100000000), bad("-mindp", "100000001"),
        bad("-mindp", "600000000"), bad("-mindp", "1073741823"), bad("-mindp", "0"),
        // Counts and seeds: the whole int range above their floor.
        ok("-seed", "0", 0), ok("-seed", "2147483647", 2147483647), bad("-seed", "2147483648"),
        ok("-threads", "1", 1), bad("-threads", "0"), ok("-solvertimeout", "2147483647", 2147483647),
        bad("-solvertimeout", "2147483648"), ok("-simlg", "-2147483648", -2147483648.0), bad("-simlg", "-2147483649"),
        ok("-algo", "2147483647", 2147483647), bad("-simdg", "99999999999999999999999"),
        // Memory in MB: at least one.
        ok("-maxmemory", "1", 1), ok("-maxmemory", "2147483647", 2147483647), bad("-maxmemory", "0"),
        bad("-maxmemory", "-5"), bad("-maxmemory", "2147483648"), bad("-maxmemory", "1.5"), bad("-maxmemory", "4G"),
        // Integers have no fraction, exponent, hexadecimal form or blanks.
        bad("-layer", "1.0"), bad("-layer", "1e2"), bad("-mindp", "0x10"), bad("-mindp", " 5"), bad("-mindp", "5 "),
        bad("-mindp", ""), bad("-mindp", "+"), bad("-mindp", "-"), bad("-seed", "--1"),
        // Seconds: the same syntax with a fraction and an exponent, above zero and finite.
        ok("-timelimit", "2.5", 2.5), ok("-timelimit", "1e-9", 1e-9), ok("-timelimit", "1E3", 1000),
        ok("-timelimit", "10000000000", 1e10), ok("-timelimit", "1e300", 1e300), bad("-timelimit", "0"),
        bad("-timelimit", "0.0"), bad("-timelimit", "-1"), bad("-timelimit", "inf"), bad("-timelimit", "nan"),
        bad("-timelimit", "0x10"), bad("-timelimit", " 5"), bad("-timelimit", "5 "), bad("-timelimit", "1e"),
        bad("-timelimit", "1."), bad("-timelimit", ".5"), bad("-timelimit", "1e400"), bad("-timelimit", "1e-400")));

struct WindowCase {
  std::string value;
  bool accepted;
};

class WindowOption : public ::testing::TestWithParam<WindowCase> {};

// A window's corners lie within the coordinate range, so that its width and height fit an int.
TEST_P(WindowOption, AcceptsCornersWithinTheCoordinateRange) {
  // m_bSvgWindow is set exactly when the value is accepted.
  Parsed p({"-svgwin", GetParam().value});
  EXPECT_EQ(p.accepted, GetParam().accepted);
  EXPECT_EQ(p.run.m_bSvgWindow, GetParam().accepted);
}

// Corner values up to 1073741822 away from zero pass, and 1073741823 fails as the first or the
// last value. Equal x corners, three numbers, an exponent or a blank are refused.
INSTANTIATE_TEST_SUITE_P(Cases, WindowOption,
                         ::testing::Values(WindowCase{"0,0,10,20", true},
                                           WindowCase{"-1073741822,-1073741822,1073741822,1073741822", true},
                                           WindowCase{"-1073741823,0,10,10", false}, WindowCase{"0,0,10,1073741823", false},
                                           WindowCase{"-2147483648,-2147483648,2147483647,2147483647", false},
                                           WindowCase{"0,0,1e3,10", false}, WindowCase{"0,0, 5,5", false},
                                           WindowCase{"10,0,10,5", false}, WindowCase{"0,0,5", false}));

TEST(KerfelParameters, FullWindowKeepsItsSize) {
  Parsed p({"-svgwin", "-1073741822,-1073741822,1073741822,1073741822"});
  // 1073741822 - (-1073741822) is 2147483644, below the int maximum 2147483647, so the size is
  // stored without wrapping.
  EXPECT_EQ(p.run.m_svgWindow.dx(), 2147483644);
  EXPECT_EQ(p.run.m_svgWindow.dy(), 2147483644);
}

TEST(KerfelParameters, HelpStopsParsingAfterApplyingEarlierOptions) {
  // The first -layer is applied, -help stops the parse and makes it fail, and the -layer after it
  // is never read.
  Parsed p({"-layer", "7", "-help", "-layer", "9"});
  EXPECT_FALSE(p.accepted);
  EXPECT_TRUE(p.run.m_bHelpAsked);
  EXPECT_EQ(p.run.m_layer, 7);
}

}  // namespace
