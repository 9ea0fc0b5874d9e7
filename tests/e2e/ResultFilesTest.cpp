// The result files as a user meets them: the decomposed layout read back by kerfel itself,
// and output paths that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/ResultFileParsing.h"
#include "e2e/RunKerfel.h"

namespace {

// Runs here go through the solver script path in the checkout.
const std::string kSolverDir = KERFEL_SOURCE_DIR "/solver";

using resultfiles::Element;
using resultfiles::LayoutFile;
using resultfiles::areaNm2;
using resultfiles::parseLayout;

// The number is looked up from the position of "totals" in the report and truncated to int.
int total(const std::string& report, const std::string& key) {
  return (int)resultfiles::reportNumber(report, key, report.find("\"totals\""));
}

struct RoundTripCase {
  const char* name;
  std::string input;
  std::vector<std::string> extraArgs;
  // The two layers the output layout may hold besides layer 1.
  int cutLayer, markerLayer;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// The first run's markers must match the solution's own counts, which a solution cut short by
// the time limit on a loaded machine would not give: it gets time to prove its optimum (about
// a second per component). The read-back run meets the layer cut at its stitches into more
// wires and bigger components; only its reading matters, so its solver gets a second.
class ResultLayoutRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  // Gives the first run up to 60 seconds of solver time; TearDown removes the variable, including
  // the value 1 set halfway through the test, so later tests do not inherit it.
  void SetUp() override { setenv("KERFEL_SOLVER_TIMELIMIT", "60", 1); }
  void TearDown() override { unsetenv("KERFEL_SOLVER_TIMELIMIT"); }
};

TEST_P(ResultLayoutRoundTrip, ReadingTheLayerBackGivesTheInputGeometry) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  // Output names are relative and resolve in dir.
  std::vector<std::string> args = {"-inlib", c.input, "-outlib", "out.ascii", "-report", "report.json"};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
  const RunResult run = runKerfel(args, dir.path(), kSolverDir);
  ASSERT_EQ(run.status, 0) << run.output;

  const LayoutFile input = parseLayout(c.input);
  const LayoutFile output = parseLayout(dir.file("out.ascii"));
  EXPECT_EQ(output.units, input.units);
  double inputArea = 0.0, outputArea = 0.0;
  // Only layer 1 of the input counts; every other layer is left out of the area.
  for (const Element& e : input.elements) inputArea += e.layer == 1 ? areaNm2(e, input.nmPerUnit) : 0.0;
  int layerPolygons = 0;
  for (const Element& e : output.elements) {
    // ASSERT stops at the first polygon on a layer the run should not write.
    ASSERT_TRUE(e.layer == 1 || e.layer == c.cutLayer || e.layer == c.markerLayer) << "layer " << e.layer;
    if (e.layer != 1) continue;
    ++layerPolygons;
    outputArea += areaNm2(e, output.nmPerUnit);
  }
  // The pieces on layer 1 must cover exactly the input wires' area.
  EXPECT_DOUBLE_EQ(outputArea, inputArea);

  auto count = [&output](int layer, int datatype) { return output.count(layer, datatype); };
  EXPECT_GT(count(1, 0), 0);
  EXPECT_GT(count(1, 1), 0);
  // Datatype 2 holds the set-aside wires, which the sample and the synthetic part both must have.
  EXPECT_GT(count(1, 2), 0) << "set-aside wires";
  // Datatypes 0, 1 and 2 must account for every layer-1 polygon.
  EXPECT_EQ(count(1, 0) + count(1, 1) + count(1, 2), layerPolygons) << "no other datatype on the layer";
  const std::string report = readFile(dir.file("report.json"));
  // At least one polygon per placed end-cut on the cut layer; markers must match the totals
  // exactly, datatype 0 for conflicts and 1 for stitches.
  EXPECT_GE(count(c.cutLayer, 0), total(report, "placed_end_cuts"));
  EXPECT_EQ(count(c.markerLayer, 0), total(report, "unresolved_conflicts"));
  EXPECT_EQ(count(c.markerLayer, 1), total(report, "used_stitches"));

  TempDir again;
  // The read-back only has to be read, so its solver gets one second.
  setenv("KERFEL_SOLVER_TIMELIMIT", "1", 1);
  const RunResult readBack = runKerfel({"-inlib", dir.file("out.ascii"), "-layer", "1"}, again.path(), kSolverDir);
  ASSERT_EQ(readBack.status, 0) << readBack.output;
  // Each layer-1 polygon of the first output must read back as one input wire.
  EXPECT_NE(readBack.output.find("STAT | # of input wires = " + std::to_string(layerPolygons) + "\n"), std::string::npos)
      << readBack.output;
  // The read-back run must print no warning.
  EXPECT_EQ(readBack.output.find("Warning|"), std::string::npos) << readBack.output;
}

// The second case moves the cut layer to 7 and the marker layer to 0, away from their defaults.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ResultLayoutRoundTrip,
    ::testing::Values(RoundTripCase{"Sample", KERFEL_SOURCE_DIR "/data/sample.ascii", {}, 101, 102},
                      RoundTripCase{"NegativeCoordinatesInTenNanometreUnits",
                                    KERFEL_TEST_DATA "/synth_neg_scale10_part.ascii",
                                    {"-cutlayer", "7", "-markerlayer", "0"},
                                    7,
                                    0}));

// An output path that cannot be written ends the run before the input is read, so no solver
// runs and nothing else is written.
struct BadOutputCase {
  const char* name;
  std::string option;
  // Each case's path names something that exists as the wrong kind or cannot be created.
  std::string path;  // relative to the run's directory unless absolute
};

void PrintTo(const BadOutputCase& c, std::ostream* os) { *os << c.name; }

class BadOutputPath : public ::testing::TestWithParam<BadOutputCase> {};

TEST_P(BadOutputPath, OneErrorLineAndNoRun) {
  const BadOutputCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("plain_file"), "x");
  ASSERT_EQ(mkdir(dir.file("a_directory").c_str(), 0755), 0);
  // The earlier report is also named by -report, so the test sees whether the path check truncates
  // it before refusing.
  writeFile(dir.file("earlier_report.json"), "kept");
  const RunResult run = runKerfel({"-inlib", KERFEL_SOURCE_DIR "/data/sample.ascii", "-report", "earlier_report.json",
                                   c.option, c.path},
                                  dir.path(), kSolverDir);
  // Status 1 for a refused output path.
  EXPECT_EQ(run.status, 1);
  const std::string error = "ERROR| cannot write output file: " + c.path + "\n";
  ASSERT_NE(run.output.find(error), std::string::npos) << run.output;
  // The first ERROR| line must be this one and no other may follow it.
  EXPECT_EQ(run.output.find("ERROR|"), run.output.find(error)) << "one error line";
  EXPECT_EQ(run.output.find("ERROR|", run.output.find(error) + 1), std::string::npos) << "one error line";
  // The input-wires count is printed only once the input is read.
  EXPECT_EQ(run.output.find("# of input wires"), std::string::npos) << "the input was read";
  EXPECT_FALSE(fileExists(dir.file("problem.lp")));
  EXPECT_FALSE(fileExists(dir.file("rungrb.csh")));
  // The report must keep its earlier content, so no output was opened for writing.
  EXPECT_EQ(readFile(dir.file("earlier_report.json")), "kept") << "the check itself must not truncate a file";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadOutputPath,
    ::testing::Values(BadOutputCase{"LayoutInMissingDirectory", "-outlib", "missing/out.ascii"},
                      BadOutputCase{"ReportInMissingDirectory", "-report", "missing/report.json"},
                      BadOutputCase{"PictureInMissingDirectory", "-svg", "missing/p.svg"},
                      BadOutputCase{"PathIsADirectory", "-outlib", "a_directory"},
                      BadOutputCase{"EmptyPath", "-report", ""},
                      BadOutputCase{"PathIsADevice", "-svg", "/dev/null"},
                      BadOutputCase{"PathBelowAPlainFile", "-svg", "plain_file/p.svg"},
                      BadOutputCase{"MarkerDatabaseIsADirectory", "-rdb", "a_directory"},
                      // Not writable even for root, who passes every permission bit.
                      BadOutputCase{"ReadOnlyLocation", "-outlib", "/proc/kerfel_out.ascii"}));

// Output paths that would destroy the input, another result or a file of the run, and an
// -outlib whose layers would mix: refused before the input is read, and the input untouched.
struct ClashCase {
  const char* name;
  std::vector<std::string> args;  // after "-inlib in.ascii", in the run's directory
  std::string error;
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

class ClashingOutput : public ::testing::TestWithParam<ClashCase> {};

TEST_P(ClashingOutput, OneErrorLineBeforeReading) {
  const ClashCase& c = GetParam();
  TempDir dir;
  const std::string layout = readFile(KERFEL_SOURCE_DIR "/data/sample.ascii");
  writeFile(dir.file("in.ascii"), layout);
  // link.ascii and sub give other spellings of in.ascii: a symlink and a path through sub/..
  ASSERT_EQ(symlink("in.ascii", dir.file("link.ascii").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  std::vector<std::string> args = {"-inlib", "in.ascii"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = runKerfel(args, dir.path(), kSolverDir);
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> errors;
  for (const std::string& line : splitLines(run.output)) {
    if (line.rfind("ERROR|", 0) == 0) errors.push_back(line);
  }
  // Only the first clash is reported; AllThreeOutputsAlike and AllLayersAlike each name one pair.
  ASSERT_EQ(errors.size(), 1u) << run.output;
  EXPECT_EQ(errors[0], c.error);
  EXPECT_EQ(run.output.find("# of input wires"), std::string::npos) << "the input was read";
  // The input layout must keep its exact content.
  EXPECT_EQ(readFile(dir.file("in.ascii")), layout);
  EXPECT_FALSE(fileExists(dir.file("problem.lp")));
}

const char* const kLayersError =
    "ERROR| -outlib needs three different layers, but %s (-cutlayer defaults to -layer + 100, -markerlayer to "
    "-layer + 101)";

// Puts the clash into the first %s; "-layer and -cutlayer are both 1" gives the full line for
// CutLayerIsTheLayer.
std::string layersError(const std::string& clash) {
  std::string text = kLayersError;
  return text.replace(text.find("%s"), 2, clash);
}

// With -layer 1 the cut layer defaults to 101 and the marker layer to 102, which is why
// -markerlayer 101 clashes with the default cut layer.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClashingOutput,
    ::testing::Values(
        ClashCase{"LayoutIsTheInput", {"-outlib", "in.ascii"},
                  "ERROR| -outlib in.ascii is the input layout; give the result another name"},
        ClashCase{"ReportIsTheInputSpelledOtherwise", {"-report", "sub/../in.ascii"},
                  "ERROR| -report sub/../in.ascii is the input layout; give the result another name"},
        ClashCase{"PictureIsALinkToTheInput", {"-svg", "link.ascii"},
                  "ERROR| -svg link.ascii is the input layout; give the result another name"},
        ClashCase{"AllThreeOutputsAlike", {"-outlib", "out", "-report", "out", "-svg", "out"},
                  "ERROR| -outlib and -report name the same file out; give each result its own"},
        ClashCase{"LayoutAndPictureAlike", {"-outlib", "sub/out", "-svg", "./sub/out"},
                  "ERROR| -outlib and -svg name the same file ./sub/out; give each result its own"},
        ClashCase{"MarkerDatabaseIsTheInput", {"-rdb", "in.ascii"},
                  "ERROR| -rdb in.ascii is the input layout; give the result another name"},
        ClashCase{"MarkerDatabaseIsTheReport", {"-report", "out", "-rdb", "sub/../out"},
                  "ERROR| -rdb and -report name the same file out; give each result its own"},
        ClashCase{"MarkerDatabaseIsTheSolution", {"-rdb", "problem.sol"},
                  "ERROR| -rdb problem.sol is the run's working file problem.sol; give the result another name"},
        ClashCase{"ReportIsTheLock", {"-report", "kerfel.lock"},
                  "ERROR| -report kerfel.lock is the run's working file kerfel.lock; give the result another name"},
        ClashCase{"PictureIsTheModel", {"-svg", "./problem.lp"},
                  "ERROR| -svg ./problem.lp is the run's working file problem.lp; give the result another name"},
        ClashCase{"LayoutIsTheSolverLog", {"-outlib", "gurobi.log"},
                  "ERROR| -outlib gurobi.log is the run's working file gurobi.log; give the result another name"},
        ClashCase{"CutLayerIsTheLayer", {"-outlib", "out", "-cutlayer", "1"},
                  layersError("-layer and -cutlayer are both 1")},
        ClashCase{"MarkerLayerIsTheLayer", {"-outlib", "out", "-layer", "5", "-markerlayer", "5"},
                  layersError("-layer and -markerlayer are both 5")},
        ClashCase{"MarkerLayerIsTheDefaultCutLayer", {"-outlib", "out", "-markerlayer", "101"},
                  layersError("-cutlayer and -markerlayer are both 101")},
        ClashCase{"AllLayersAlike", {"-outlib", "out", "-cutlayer", "1", "-markerlayer", "1"},
                  layersError("-layer and -cutlayer are both 1")}),
    [](const ::testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

// A result file is renamed into place, not rewritten where it stands: another name of the old
// file keeps the old content, and no temporary file stays behind.
TEST(ResultFileReplacement, IsRenamedIntoPlace) {
  TempDir dir;
  writeFile(dir.file("report.json"), "old\n");
  // old.json is a hard link to the same file; rewriting report.json in place would change old.json
  // too, while a rename leaves it with "old\n".
  ASSERT_EQ(link(dir.file("report.json").c_str(), dir.file("old.json").c_str()), 0);
  const RunResult run =
      runKerfel({"-inlib", KERFEL_SOURCE_DIR "/data/sample.ascii", "-report", "report.json"}, dir.path(), kSolverDir);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readFile(dir.file("old.json")), "old\n");
  EXPECT_EQ(readFile(dir.file("report.json")).rfind("{", 0), 0u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // Exactly the two names: no temporary file or working file stays in the directory.
  EXPECT_EQ(names, (std::vector<std::string>{"old.json", "report.json"}));
}

}  // namespace

namespace {

// A file name may hold any byte; the report must stay valid JSON all the same.
TEST(ResultReport, InputNameIsEscaped) {
  TempDir dir;
  // The name holds a quote, a backslash followed by n, a lone 0xff byte that is not valid UTF-8,
  // and a valid two-byte sequence.
  const std::string name = "we\"ird\\na\xff" "me\xc3\xa9.ascii";
  writeFile(dir.file(name),
            "HEADER 5\nBGNLIB\nLIBNAME t\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\nBOUNDARY\nLAYER: 1\nDATATYPE: 0\n"
            "XY: 0: 0, 100: 0, 100: 40, 0: 40, 0: 0\nENDEL\nENDSTR\nENDLIB\n");
  const RunResult run = runKerfel({"-inlib", name, "-report", "report.json"}, dir.path(), kSolverDir);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(readFile(dir.file("report.json")).find("\"input\": \"we\\\"ird\\\\na\\ufffdme\xc3\xa9.ascii\","),
            std::string::npos)
      << readFile(dir.file("report.json"));
}

}  // namespace

namespace {

// "-maxconflicts": a run leaving more conflicts than allowed still writes its result files but
// ends with its own exit status; with or without result files asked for.
TEST(ConflictLimit, EndsWithItsOwnStatusAfterWritingTheResults) {
  const std::string sample = KERFEL_SOURCE_DIR "/data/sample.ascii";
  const struct {
    const char* limit;
    bool report;
    int status;
  } cases[] = {{"7", true, 0}, {"6", true, 3}, {"0", false, 3}, {"100", false, 0}};
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<std::string> args = {"-inlib", sample, "-solver", "exact", "-maxconflicts", c.limit};
    if (c.report) args.insert(args.end(), {"-report", "r.json"});
    const RunResult run = runKerfel(args, dir.path());
    EXPECT_EQ(run.status, c.status) << c.limit << "\n" << run.output;
    const bool errorLine = run.output.find("ERROR| 7 conflicts remain unresolved, more than -maxconflicts " +
                                           std::string(c.limit) + "; the result files are written (exit status 3)\n") !=
                           std::string::npos;
    // The error line, with the limit quoted, appears only when the status is 3.
    EXPECT_EQ(errorLine, c.status == 3) << c.limit << "\n" << run.output;
    // r.json must exist only where -report was given, limit exceeded or not.
    EXPECT_EQ(fileExists(dir.file("r.json")), c.report) << c.limit;
  }
}

}  // namespace
