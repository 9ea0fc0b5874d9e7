// kerfel-milp, the solver command's stand-in: the solution file it writes for stored models,
// its errors, and whole runs of kerfel's default script path through solver/gurobi.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"
#include "model/LpReader.h"

namespace {

// Directory holding gurobi.sh; it is the solver directory handed to runKerfel and the prefix of
// every script command built here.
const std::string kSolverDir = KERFEL_SOURCE_DIR "/solver";
// Reads problem.lp and writes problem.sol, the two names the tests below look for;
// ScriptWithoutWrite shows that a script lacking the write line is refused with status 2.
const std::string kScript =
    "from gurobipy import *\nm = read(\"problem.lp\");\nm.optimize();\nm.write(\"problem.sol\");\nquit\n";

// status stays -1 when system() fails or the shell did not exit normally, so an expected 0 or 127
// cannot match by accident.
struct CommandResult {
  int status = -1;
  std::string errors;  // standard error
};

// Runs a shell command in dir, with KERFEL_MILP naming the program under test for gurobi.sh.
CommandResult runIn(const std::string& dir, const std::string& command) {
  // KERFEL_MILP is set for this one command only; both output streams go to files in dir so a test
  // can read stdout.txt afterwards, and standard input is /dev/null so the command cannot wait on
  // a terminal.
  const std::string line = "cd '" + dir + "' && KERFEL_MILP='" KERFEL_MILP_BINARY "' " + command +
                           " >stdout.txt 2>stderr.txt </dev/null";
  CommandResult result;
  const int raw = std::system(line.c_str());
  // WEXITSTATUS is meaningful only after WIFEXITED; a shell's 127 for a missing program arrives
  // here as 127.
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  // Standard error is read whatever the status, so failing assertions can print it.
  result.errors = readFile(dir + "/stderr.txt");
  return result;
}

// Model n of a stored capture of the test layouts, without its "\ model <n>" line.
std::string storedModel(const std::string& capture, int n) {
  const std::string text = readFile(std::string(KERFEL_TEST_DATA) + "/models/" + capture + ".lp");
  const std::string separator = "\\ model " + std::to_string(n) + "\n";
  // start is the first character after the separator line for model n.
  const std::size_t start = text.find(separator) + separator.size();
  // The model runs up to the next separator; for the last model find gives npos, and substr then
  // takes the rest of the text.
  return text.substr(start, text.find("\\ model ", start) - start);
}

// header is the solution's first line; names and values are parallel, in file order.
struct SolutionText {
  std::string header;
  std::vector<std::string> names;
  std::vector<int> values;
};

SolutionText readSolution(const std::string& path) {
  SolutionText solution;
  std::vector<std::string> lines = splitLines(readFile(path));
  // An empty file gives an empty header and no entries, so the size check in the caller fails
  // rather than this code.
  solution.header = lines.empty() ? "" : lines[0];
  // One entry per line: a lowercase letter, an underscore, digits and underscores, one space, then
  // 0 or 1; regex_match needs the whole line to fit.
  const std::regex entry("([a-z]_[0-9_]+) ([01])");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(lines[k], m, entry)) << lines[k];
    solution.names.push_back(m[1]);
    solution.values.push_back(std::stoi(m[2]));
  }
  return solution;
}

// Models of the test layouts: the solution names every variable in model
// order, satisfies every row, and its header gives the objective of the values with a proof.
TEST(KerfelMilp, SolvesStoredModelsThroughTheScript) {
  // Two captures of the sample and one of the synthetic part; n picks the model within the
  // capture, e.g. model 1 of sample_usestitch0.
  for (const auto& [capture, n] : std::vector<std::pair<std::string, int>>{
           {"sample_default", 0}, {"sample_usestitch0", 1}, {"synth_neg_scale10_part_prslct1", 0}}) {
    SCOPED_TRACE(capture + " model " + std::to_string(n));
    TempDir dir;
    const std::string text = storedModel(capture, n);
    writeFile(dir.file("problem.lp"), text);
    writeFile(dir.file("rungrb.grb"), kScript);
    // Runs gurobi.sh with the script as argument, in the directory holding problem.lp, as kerfel's
    // default path does.
    const CommandResult run = runIn(dir.path(), "'" + kSolverDir + "/gurobi.sh' ./rungrb.grb");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The script path leaves a gurobi.log; the direct call in the next test must not.
    EXPECT_TRUE(fileExists(dir.file("gurobi.log")));
    const IlpModel model = readLp(text);
    const SolutionText solution = readSolution(dir.file("problem.sol"));
    ASSERT_EQ(solution.names.size(), model.variables.size());
    // Names must come in the model's own variable order, not just as a set.
    for (std::size_t v = 0; v < solution.names.size(); ++v) EXPECT_EQ(solution.names[v], model.name((int)v));
    EXPECT_EQ(model.firstViolatedRow(solution.values), -1);
    char expected[200];
    const double objective = model.objectiveValue(solution.values);
    // A proven optimum has its bound equal to its value, so both fields print the same number with
    // %.10g; an objective of 3 gives "# Objective value = 3 ; optimality proven = yes ; best bound
    // = 3".
    std::snprintf(expected, sizeof expected, "# Objective value = %.10g ; optimality proven = yes ; best bound = %.10g",
                  objective, objective);
    EXPECT_EQ(solution.header, expected);
  }
}

// Called directly, the program takes the time limit and both file names from its arguments, writes
// no log and prints its objective on standard output.
TEST(KerfelMilp, TakesTheFilesAndTheTimeLimitFromTheCommandLine) {
  TempDir dir;
  writeFile(dir.file("in.lp"), storedModel("sample_default", 1));
  const CommandResult run = runIn(dir.path(), "'" KERFEL_MILP_BINARY "' -timelimit 30 in.lp out.sol");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(readSolution(dir.file("out.sol")).header.find("optimality proven = yes"), std::string::npos);
  EXPECT_FALSE(fileExists(dir.file("gurobi.log")));
  EXPECT_NE(readFile(dir.file("stdout.txt")).find("exact: Objective value = "), std::string::npos);
}

struct ErrorCase {
  const char* name;
  // An empty model means no problem.lp is written, which the NoModel case relies on.
  std::string model;  // problem.lp; empty: none
  std::string script;
  std::string arguments;
  int status;
  std::string message;  // a part of standard error
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// A valid three-binary model, used where the failure must come from the script or the arguments.
const std::string kGoodModel = "Minimize\nobj:  + c_0_1 \nSubject To\n x_0 + x_1 - c_0_1 <= 1\n x_0 + x_1 + c_0_1 >= 1\n"
                               "Binaries\n c_0_1\n x_0\n x_1\nEnd\n";

// Status 1 only for a model the all-zero assignment breaks; unreadable files, bad scripts and bad
// arguments give 2.
const ErrorCase kErrorCases[] = {
    {"SyntaxError", "Minimize\nobj: + c_0_1\nSubject To\n x_0 + x_1 <= <= 1\nEnd\n", kScript, "./rungrb.grb", 2,
     "kerfel-milp: problem.lp: line 4: expected an integer right-hand side at \"<= 1\"\n"},
    {"NoModel", "", kScript, "./rungrb.grb", 2, "kerfel-milp: cannot read the model file problem.lp: No such file"},
    {"NoScript", kGoodModel, "", "./none.grb", 2, "kerfel-milp: cannot read ./none.grb"},
    {"ScriptWithoutWrite", kGoodModel, "m = read(\"problem.lp\")\n", "./rungrb.grb", 2,
     "kerfel-milp: the script names no model (read) or no solution (write)"},
    {"NoTrivialSolution", "Minimize\nobj: Subject To\n x_0 >= 1\nBinaries\n x_0\nEnd\n", kScript, "./rungrb.grb", 1,
     "kerfel-milp: problem.lp: row 1 ( x_0 >= 1) does not hold with every mask and end-cut at 0"},
    {"NoArguments", kGoodModel, kScript, "", 2, "usage: kerfel-milp"},
    {"BadTimeLimit", kGoodModel, kScript, "-timelimit 0 ./rungrb.grb", 2, "usage: kerfel-milp"},
};

class KerfelMilpError : public testing::TestWithParam<ErrorCase> {};

TEST_P(KerfelMilpError, GoesToStandardErrorWithoutASolution) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  if (!c.model.empty()) writeFile(dir.file("problem.lp"), c.model);
  if (!c.script.empty()) writeFile(dir.file("rungrb.grb"), c.script);
  const CommandResult run = runIn(dir.path(), "'" + kSolverDir + "/gurobi.sh' " + c.arguments);
  EXPECT_EQ(run.status, c.status) << run.errors;
  EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  // No failure may leave a solution, whole or partial.
  EXPECT_FALSE(fileExists(dir.file("problem.sol")));
  EXPECT_FALSE(fileExists(dir.file("problem.sol.part")));
}

// The case name becomes the test name, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(KerfelMilp, KerfelMilpError, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(KerfelMilp, AnUnsetTimeLimitInTheEnvironmentFallsBackWithANote) {
  TempDir dir;
  writeFile(dir.file("problem.lp"), kGoodModel);
  writeFile(dir.file("rungrb.grb"), kScript);
  // A value that is not a positive number must not end the run: it still exits 0 and notes the
  // fallback of 60 in gurobi.log.
  const CommandResult run = runIn(dir.path(), "KERFEL_SOLVER_TIMELIMIT=soon '" + kSolverDir + "/gurobi.sh' ./rungrb.grb");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(readFile(dir.file("gurobi.log")).find("KERFEL_SOLVER_TIMELIMIT=\"soon\" is not a positive number of seconds; using 60"),
            std::string::npos);
}

// A copy of gurobi.sh outside the checkout, without KERFEL_MILP and with no kerfel-milp on PATH.
TEST(KerfelMilp, GurobiShSaysWhenItFindsNoKerfelMilp) {
  TempDir dir;
  writeFile(dir.file("gurobi.sh"), readFile(kSolverDir + "/gurobi.sh"));
  writeFile(dir.file("rungrb.grb"), kScript);
  // KERFEL_MILP is emptied and PATH cut to system directories, so gurobi.sh can find the program
  // by neither; running it through sh does not need the copy to be executable.
  const CommandResult run = runIn(dir.path(), "KERFEL_MILP= PATH=/usr/bin:/bin sh ./gurobi.sh ./rungrb.grb");
  // 127 is the shell's usual status for a command that cannot be found.
  EXPECT_EQ(run.status, 127);
  EXPECT_NE(run.errors.find("gurobi.sh: kerfel-milp not found"), std::string::npos) << run.errors;
}

double reportObjective(const std::string& report) {
  std::smatch m;
  // [^}]* keeps the match inside the totals object, skipping any objective before it; a missing
  // total gives -1, which the EXPECT_GT below rejects.
  const std::regex objective("\"totals\": \\{[^}]*\"objective\": ([0-9.]+)");
  return std::regex_search(report, m, objective) ? std::stod(m[1]) : -1.0;
}

// kerfel's default path through the stand-in reaches the objective of "-solver exact", and every
// component's solution header proves it.
TEST(KerfelMilp, TheScriptPathMatchesTheExactSolver) {
  const std::string sample = KERFEL_SOURCE_DIR "/data/sample.ascii";
  TempDir scriptDir, exactDir;
  // Set for the whole test process and left set after this test.
  setenv("KERFEL_MILP", KERFEL_MILP_BINARY, 1);
  const RunResult script = runKerfel({"-inlib", sample, "-report", "r.json"}, scriptDir.path(), kSolverDir);
  ASSERT_EQ(script.status, 0) << script.output;
  const RunResult exact = runKerfel({"-inlib", sample, "-solver", "exact", "-report", "r.json"}, exactDir.path());
  ASSERT_EQ(exact.status, 0) << exact.output;
  // A total gap of 0 shows the exact run reached its optimum, making its objective the reference.
  ASSERT_NE(exact.output.find("STAT | total gap = 0\n"), std::string::npos) << exact.output;

  const std::string report = readFile(scriptDir.file("r.json"));
  const double objective = reportObjective(report);
  EXPECT_GT(objective, 0.0);
  EXPECT_NEAR(objective, reportObjective(readFile(exactDir.file("r.json"))), 1e-9);
  const std::regex header("\"solver_header\": \"([^\"]*)\"");
  int components = 0;
  for (std::sregex_iterator it(report.begin(), report.end(), header), end; it != end; ++it, ++components) {
    EXPECT_NE((*it)[1].str().find("optimality proven = yes"), std::string::npos) << (*it)[1];
  }
  // At least two headers, so the check covers more than one component.
  EXPECT_GE(components, 2);
}

// The README shows what a run of the bundled sample prints; its counts are the ones a run gives.
TEST(KerfelMilp, TheReadmeSampleOutputIsWhatTheSampleGives) {
  const std::string readme = readFile(KERFEL_SOURCE_DIR "/README.md");
  const size_t section = readme.find("## Standard output");
  ASSERT_NE(section, std::string::npos);
  // The section runs from its heading to the next "## " heading, or to the end of the README when
  // none follows.
  const std::string shown = readme.substr(section, readme.find("\n## ", section + 1) - section);
  TempDir dir;
  setenv("KERFEL_MILP", KERFEL_MILP_BINARY, 1);
  const RunResult run =
      runKerfel({"-inlib", KERFEL_SOURCE_DIR "/data/sample.ascii", "-report", "r.json"}, dir.path(), kSolverDir);
  ASSERT_EQ(run.status, 0) << run.output;
  // Each README count must appear in the run's output followed by a newline, so a number cannot
  // match as the prefix of a longer one.
  const std::regex count("STAT \\| # of [a-z -]+ = [0-9]+");
  int counts = 0;
  for (std::sregex_iterator it(shown.begin(), shown.end(), count), end; it != end; ++it, ++counts) {
    EXPECT_NE(run.output.find(it->str() + "\n"), std::string::npos) << it->str() << " not in\n" << run.output;
  }
  // Six lines are expected, so a README whose counts stop matching the pattern is not silently
  // skipped.
  EXPECT_EQ(counts, 6);
}

}  // namespace
