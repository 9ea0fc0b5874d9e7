// kerfel-mpi under mpirun with one to four processes against kerfel on the same layouts: the
// same statistics, the same decomposed layout, the same models, the same errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"

namespace {

const std::vector<int> kProcessCounts = {1, 2, 3, 4};

std::string shellQuote(const std::string& s) { return "'" + std::regex_replace(s, std::regex("'"), "'\\''") + "'"; }

// Runs kerfel-mpi on `processes` processes in dir, as runKerfel runs kerfel (standard error of
// mpirun dropped: it reports a failed run there in its own words). In the sanitizer build the
// leak check is off for these runs only: Open MPI keeps what its start allocated, in components
// it has unloaded by the end, where no suppression can name them.
RunResult runKerfelMpi(int processes, const std::vector<std::string>& args, const std::string& dir,
                       const std::string& pathPrefix = "") {
  std::string command = "cd " + shellQuote(dir) + " && ";
  if (!pathPrefix.empty()) command += "PATH=" + shellQuote(pathPrefix) + ":\"$PATH\" ";
  command += "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
             shellQuote(MPIEXEC) +
             " --oversubscribe -np " + std::to_string(processes) + " " + shellQuote(KERFEL_MPI_BINARY);
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  command += " </dev/null 2>/dev/null";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  return result;
}

// The output without run times, the parameters line (result names differ) and the lines per rank.
std::string comparable(const std::string& output) {
  std::string kept;
  for (const std::string& line : splitLines(stableOutput(output))) {
    if (line.rfind("STAT | Parameters", 0) == 0 || line.rfind("STAT | rank ", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

// The report without its run times.
std::string reportWithoutTimes(const std::string& report) {
  std::string kept;
  for (const std::string& line : splitLines(report)) {
    if (line.rfind("  \"runtime_seconds\"", 0) == 0 || line.rfind("  \"wall_seconds\"", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

int rankLines(const std::string& output) {
  int count = 0;
  for (const std::string& line : splitLines(output)) count += line.rfind("STAT | rank ", 0) == 0 ? 1 : 0;
  return count;
}

std::string source(const std::string& path) { return std::string(KERFEL_SOURCE_DIR) + "/" + path; }

// A layer of small rectangles in a grid, with what makes reading a part of the file hard: BOX
// elements of another layer (after whose BOXTYPE line the element search goes on), TEXT
// elements and structure names holding "BOX", structures and placements between elements,
// a polygon that cannot be cut (a warning naming its wire) and an element without coordinates
// (a warning naming its line) late in the file. tail follows the last element.
std::string awkwardLayout(int wires, const std::string& late, const std::string& tail = "ENDSTR\nENDLIB\n") {
  std::string text = "HEADER 5\nBGNLIB\nLIBNAME awkward\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n";
  for (int k = 0; k < wires; ++k) {
    const int x = (k % 25) * 150, y = (k / 25) * 100;
    auto xy = [](int x1, int y1, int x2, int y2) {
      return "XY: " + std::to_string(x1) + ": " + std::to_string(y1) + ", " + std::to_string(x2) + ": " +
             std::to_string(y1) + ", " + std::to_string(x2) + ": " + std::to_string(y2) + ", " + std::to_string(x1) +
             ": " + std::to_string(y2) + ", " + std::to_string(x1) + ": " + std::to_string(y1) + "\n";
    };
    if (k % 7 == 3) text += "BOX\nLAYER: 2\nBOXTYPE: 0\n" + xy(x, y, x + 90, y + 30) + "ENDEL\n";
    if (k % 11 == 5) text += "TEXT\nLAYER: 1\nTEXTTYPE: 0\nXY: 0: 0\nSTRING BOX " + std::to_string(k) + "\nENDEL\n";
    if (k % 37 == 20) text += "ENDSTR\nBGNSTR\nSTRNAME CELLBOX" + std::to_string(k) + "\n";
    if (k % 41 == 30) text += "SREF\nSNAME CELLBOX20\nXY: 0: 0\nENDEL\n";
    if (k == wires * 3 / 5) text += late;
    text += "BOUNDARY\nLAYER: 1\nDATATYPE: 0\n" + xy(x, y, x + 100, y + 40) + "ENDEL\n";
  }
  return text + tail;
}

const std::string kUncut = "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 0, 50: 20, 50: 40, 0: 40, 0: 0\nENDEL\n";
const std::string kNoCoordinates = "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY:\nENDEL\n";

std::string rectangle(int x1, int y1, int x2, int y2) {
  const std::string a = std::to_string(x1), b = std::to_string(y1), c = std::to_string(x2), d = std::to_string(y2);
  return "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: " + a + ": " + b + ", " + c + ": " + b + ", " + c + ": " + d + ", " + a +
         ": " + d + ", " + a + ": " + b + "\nENDEL\n";
}

// Many components for the regions to share: a grid of clusters of three conflicting
// rectangles, 400 apart (far beyond the spacing), in file order row by row, so that each rank's
// part of the file crosses every region; a rail along the bottom row ties its clusters into one
// component, and every third cluster of the middle row reaches its right-hand neighbour. Above
// them a row of thin wires 36 apart, one component, puts cuts between conflicting wires.
std::string clusterLayout() {
  std::string text = "HEADER 5\nBGNLIB\nLIBNAME clusters\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n";
  const int columns = 24, rows = 6;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int x = column * 400, y = 100 + row * 400;
      text += rectangle(x, y, x + 100, y + 40) + rectangle(x, y + 100, x + 100, y + 140) + rectangle(x + 160, y, x + 200, y + 140);
      if (row == rows / 2 && column % 3 == 0) text += rectangle(x + 200, y + 60, x + 400, y + 80);
    }
  }
  text += rectangle(0, 0, columns * 400, 40);
  for (int x = 0; x < columns * 400; x += 40) text += rectangle(x, 2500, x + 4, 2600);
  return text + "ENDSTR\nENDLIB\n";
}

// A line of coordinates "XY: x: y, ..." with every x moved by dx.
std::string movedRight(const std::string& line, int dx) {
  static const std::regex kPoint("(-?\\d+): (-?\\d+)");
  std::string moved;
  std::smatch point;
  std::string rest = line;
  while (std::regex_search(rest, point, kPoint)) {
    moved += point.prefix().str() + std::to_string(std::stoi(point[1]) + dx) + ": " + point[2].str();
    rest = point.suffix().str();
  }
  return moved + rest;
}

// The clusters with repeats, late in the file, of wires early in it and across the layout, one
// of them twice: the ranks that keep the repeats did not read their originals.
std::string clustersWithRepeats() {
  const std::string repeats = rectangle(0, 100, 100, 140) + rectangle(4400, 100, 4500, 140) +
                              rectangle(9200, 100, 9300, 140) + rectangle(9200, 100, 9300, 140) +
                              rectangle(4800, 2500, 4804, 2600);
  std::string text = clusterLayout();
  return text.insert(text.size() - std::string("ENDSTR\nENDLIB\n").size(), repeats);
}

// The clusters with their repeats and, to their right, the elements of the bundled sample: its
// two components leave conflicts and use stitches.
std::string clustersWithSample() {
  std::string elements;
  bool inElements = false;
  for (const std::string& line : splitLines(readFile(source("data/sample.ascii")))) {
    if (line == "ENDSTR") break;
    if (inElements) elements += line.rfind("XY:", 0) == 0 ? movedRight(line, 12000) + "\n" : line + "\n";
    inElements = inElements || line.rfind("STRNAME", 0) == 0;
  }
  std::string text = clustersWithRepeats();
  return text.insert(text.size() - std::string("ENDSTR\nENDLIB\n").size(), elements);
}

struct LayoutCase {
  std::string name;
  std::string layout;  // a path below the source directory, or the text of a layout
  std::vector<std::string> options;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// The layout's path: the source's, or the text written into dir.
std::string layoutPath(const LayoutCase& c, const TempDir& dir) {
  if (c.layout.rfind("HEADER", 0) != 0) return source(c.layout);
  writeFile(dir.file("layout.ascii"), c.layout);
  return dir.file("layout.ascii");
}

// The awkward layout in database units of 0.1 nm, every x coordinate ending in 5: points that
// fall between nanometres, which the reader counts.
std::string finerUnits(const std::string& layout) {
  const std::string fine = std::regex_replace(layout, std::regex("UNITS: 0.001, 1e-09"), "UNITS: 0.0001, 1e-10");
  return std::regex_replace(fine, std::regex("0: "), "5: ");
}

const std::vector<LayoutCase> kLayouts = {
    {"sample", "data/sample.ascii", {}},
    {"sample_prslct_complete", "data/sample.ascii", {"-prslct", "1", "-complete", "1"}},
    {"gen_w1k", "tests/data/gen_w1k.ascii", {}},
    {"sample_threads2_seed7", "data/sample.ascii", {"-threads", "2", "-seed", "7"}},
    {"synth_neg_scale10_part", "tests/data/synth_neg_scale10_part.ascii", {}},
    {"awkward", awkwardLayout(400, kUncut + kNoCoordinates), {}},
    {"awkward_stopped_by_an_empty_coordinate_line",
     awkwardLayout(400, kUncut + "BOUNDARY\nLAYER: 1\nDATATYPE: 0\n\nENDEL\n"), {}},
    {"awkward_without_endlib", awkwardLayout(300, kUncut, ""), {}},
    {"awkward_finer_units", finerUnits(awkwardLayout(300, kUncut)), {"-rulescale", "0.1"}},
    {"clusters", clusterLayout(), {}},
    {"clusters_simlg0", clusterLayout(), {"-simlg", "0"}},
    {"clusters_repeated", clustersWithRepeats(), {}},
};

class MpiRun : public testing::TestWithParam<LayoutCase> {};

// With the fast solver: the same statistics (the solution's conflicts, stitches and end-cuts
// among them), the same decomposed layout and report, whichever rank read and solved what.
TEST_P(MpiRun, FastSolverGivesKerfelsResults) {
  const TempDir dir;
  const std::string layout = layoutPath(GetParam(), dir);
  std::vector<std::string> args = {"-inlib", layout, "-solver", "fast", "-outlib", "out.ascii", "-report", "report.json"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 0) << single.output;
  const std::string decomposed = readFile(dir.file("out.ascii"));
  const std::string report = reportWithoutTimes(readFile(dir.file("report.json")));
  for (const int processes : kProcessCounts) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(many.status, 0) << many.output;
    EXPECT_EQ(comparable(many.output), comparable(single.output));
    EXPECT_EQ(rankLines(many.output), processes);
    EXPECT_EQ(readFile(runDir.file("out.ascii")), decomposed);
    EXPECT_EQ(reportWithoutTimes(readFile(runDir.file("report.json"))), report);
  }
}

struct RankLine {
  int read, held, componentsHeld, built, solved;
};

std::vector<RankLine> rankFigures(const std::string& output) {
  const std::regex line(
      R"(^STAT \| rank \d+: (\d+) wires read, (\d+) wires held, (\d+) components held, (\d+) wires built, (\d+) components solved, )");
  std::vector<RankLine> ranks;
  std::smatch match;
  for (const std::string& text : splitLines(output)) {
    if (std::regex_search(text, match, line)) {
      ranks.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[5])});
    }
  }
  return ranks;
}

int statValue(const std::string& output, const std::string& name) {
  std::smatch match;
  const std::regex line("STAT \\| # of " + name + " = (\\d+)");
  return std::regex_search(output, match, line) ? std::stoi(match[1]) : -1;
}

// Every model given to the solver double, in order of their text: ranks solve theirs at once.
std::vector<std::string> sortedModels(const SolverDouble& solver) {
  std::vector<std::string> models;
  for (int n = 0; n < solver.modelCount(); ++n) models.push_back(solver.model(n));
  std::sort(models.begin(), models.end());
  return models;
}

std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

// Through the solver script, the components spread over the ranks (each rank but 0 with the
// solver's files in a directory of its own): the same models, and every working file removed.
TEST_P(MpiRun, ScriptSolverIsGivenKerfelsModels) {
  const TempDir dir;
  const std::string layout = layoutPath(GetParam(), dir);
  std::vector<std::string> args = {"-inlib", layout};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const SolverDouble single;
  const RunResult reference = runKerfel(args, dir.path(), single.dir());
  ASSERT_EQ(reference.status, 0) << reference.output;
  for (const int processes : {2, 4}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const SolverDouble many;
    const RunResult run = runKerfelMpi(processes, args, runDir.path(), many.dir());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(comparable(run.output), comparable(reference.output));
    EXPECT_EQ(many.modelCount(), single.modelCount());
    EXPECT_TRUE(sortedModels(many) == sortedModels(single)) << "the models differ";
    int solvingRanks = 0;
    for (const RankLine& rank : rankFigures(run.output)) solvingRanks += rank.solved > 0 ? 1 : 0;
    EXPECT_EQ(solvingRanks, std::min(processes, statValue(run.output, "components after simplification")));
    EXPECT_EQ(entriesOf(runDir.path()), std::vector<std::string>{});
  }
}

// Each rank holds the wires of its region: one rank all of them; several ranks each fewer (the
// clusters spread over the whole width), together at least all, and the components held add up
// to at least the layout's (those near a cut are held twice).
TEST(MpiRegions, EachRankHoldsTheWiresAndComponentsOfItsRegion) {
  const TempDir dir;
  writeFile(dir.file("layout.ascii"), clusterLayout());
  const std::vector<std::string> args = {"-inlib", dir.file("layout.ascii"), "-solver", "fast"};
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 0) << single.output;
  const int wires = statValue(single.output, "input wires");
  const int components = statValue(single.output, "ininitial components");
  ASSERT_EQ(wires, 24 * 6 * 3 + 8 + 1 + 240);
  ASSERT_EQ(components, 1 + 4 * 24 + 16 + 1);
  for (const int processes : kProcessCounts) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(many.status, 0) << many.output;
    const std::vector<RankLine> ranks = rankFigures(many.output);
    ASSERT_EQ((int)ranks.size(), processes);
    int read = 0, held = 0, componentsHeld = 0;
    for (const RankLine& rank : ranks) {
      read += rank.read;
      held += rank.held;
      componentsHeld += rank.componentsHeld;
      if (processes > 1) {
        EXPECT_LT(rank.held, wires * 2 / processes);
      }
      EXPECT_GT(rank.componentsHeld, 0);
    }
    EXPECT_EQ(read, wires);
    EXPECT_GE(held, wires);
    EXPECT_GE(componentsHeld, components);
    if (processes == 1) {
      EXPECT_EQ(held, wires);
      EXPECT_EQ(componentsHeld, components);
    }
  }
}

// Without result files each rank builds and solves only the components given to it, from their
// wires and those within the halo of them: kerfel's statistics, and with "-maxconflicts 0" its
// flagged components and the conflicts its solutions leave (exit status 3 when there are any);
// the ranks together build from every wire (some twice, near another rank's components) and
// solve every component.
TEST_P(MpiRun, OwnComponentsOnlyGiveKerfelsStatistics) {
  const TempDir dir;
  const std::string layout = layoutPath(GetParam(), dir);
  std::vector<std::string> args = {"-inlib", layout, "-solver", "fast"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 0) << single.output;
  for (const int processes : kProcessCounts) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(many.status, 0) << many.output;
    EXPECT_EQ(comparable(many.output), comparable(single.output));
    int built = 0, solved = 0;
    for (const RankLine& rank : rankFigures(many.output)) {
      built += rank.built;
      solved += rank.solved;
    }
    EXPECT_GE(built, statValue(single.output, "input wires"));
    EXPECT_EQ(solved, statValue(single.output, "components after simplification"));
  }
  args.insert(args.end(), {"-maxconflicts", "0"});
  const RunResult limited = runKerfel(args, dir.path());
  ASSERT_TRUE(limited.status == 0 || limited.status == 3) << limited.output;
  for (const int processes : {2, 4}) {
    SCOPED_TRACE("-maxconflicts 0, processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    EXPECT_EQ(many.status, limited.status);
    EXPECT_EQ(comparable(many.output), comparable(limited.output));
  }
}

// The clusters spread over many components: with several ranks each builds from a part of the
// wires (its components lie together), and the exact solver's optimality figures are kerfel's.
// Each rank builds from the wires of its components and every wire within the halo of them, as
// counted around each wire of the whole layout, wherever the wires were read.
TEST(MpiOwnComponents, EachRankBuildsFromPartOfTheWires) {
  const TempDir dir;
  writeFile(dir.file("layout.ascii"), clusterLayout());
  const std::map<int, std::vector<int>> builtByRank = {
      {2, {434, 512}}, {3, {312, 368, 437}}, {4, {312, 301, 308, 309}}};
  for (const char* solver : {"fast", "exact"}) {
    SCOPED_TRACE(solver);
    std::vector<std::string> args = {"-inlib", dir.file("layout.ascii"), "-solver", solver};
    // Without a limit of its own each component gets 60 s, which a slow build sharing the
    // processors with other ranks can run out of: the optimality figures would then depend on
    // the clock. A whole-run limit far beyond the proofs makes them independent of the
    // machine's speed.
    if (std::string(solver) == "exact") args.insert(args.end(), {"-timelimit", "3600"});
    const RunResult single = runKerfel(args, dir.path());
    ASSERT_EQ(single.status, 0) << single.output;
    const int wires = statValue(single.output, "input wires");
    for (const auto& [processes, built] : builtByRank) {
      SCOPED_TRACE("processes: " + std::to_string(processes));
      const TempDir runDir;
      const RunResult many = runKerfelMpi(processes, args, runDir.path());
      ASSERT_EQ(many.status, 0) << many.output;
      EXPECT_EQ(comparable(many.output), comparable(single.output));
      std::vector<int> builtHere;
      for (const RankLine& rank : rankFigures(many.output)) {
        EXPECT_GT(rank.built, 0);
        // The rail and the row of thin wires span the width: the wires near them come too.
        EXPECT_LT(rank.built, processes == 4 ? wires / 2 : wires);
        builtHere.push_back(rank.built);
      }
      EXPECT_EQ(builtHere, built);
    }
  }
}

// The decomposed layout, the report, the marker database and the picture are written on each
// rank's own components too: rank 0 writes kerfel's files from what every rank sends of its
// components and its wires without a super-shape, which each built from the same wires as without
// result files (here the clusters and the sample beside them, whose database and picture hold
// conflicts, stitches and wires without a super-shape). The completion of the set-aside wires
// takes the run back to the whole layout on every rank.
// (The fast solver only: where the order of a model's rows differs from kerfel's, the exact
// solver may settle on another optimum, here other masks of the row of thin wires.)
TEST(MpiOwnComponents, ResultFilesAreKerfelsFromEachRanksOwnComponents) {
  const TempDir dir;
  writeFile(dir.file("layout.ascii"), clustersWithSample());
  auto builtByRank = [](const RunResult& run) {
    std::vector<int> built;
    for (const RankLine& rank : rankFigures(run.output)) built.push_back(rank.built);
    return built;
  };
  const std::vector<std::string> withoutFiles = {"-inlib", dir.file("layout.ascii"), "-solver", "fast"};
  std::vector<std::string> args = withoutFiles;
  args.insert(args.end(), {"-outlib", "out.ascii", "-report", "report.json", "-rdb", "out.lyrdb", "-svg", "out.svg"});
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 0) << single.output;
  const int wires = statValue(single.output, "input wires");
  // The database holds items of each kind that the ranks render, from components of every rank.
  const std::string database = readFile(dir.file("out.lyrdb"));
  for (const char* category : {"unresolved_conflict", "used_stitch", "set_aside_wire"}) {
    EXPECT_NE(database.find("   <category>" + std::string(category) + "</category>"), std::string::npos) << category;
  }
  const std::string picture = readFile(dir.file("out.svg"));
  for (const int processes : {1, 2, 3}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(many.status, 0) << many.output;
    EXPECT_EQ(comparable(many.output), comparable(single.output));
    EXPECT_EQ(readFile(runDir.file("out.ascii")), readFile(dir.file("out.ascii")));
    EXPECT_EQ(reportWithoutTimes(readFile(runDir.file("report.json"))),
              reportWithoutTimes(readFile(dir.file("report.json"))));
    EXPECT_EQ(readFile(runDir.file("out.lyrdb")), database);
    EXPECT_EQ(readFile(runDir.file("out.svg")), picture);
    const RunResult own = runKerfelMpi(processes, withoutFiles, runDir.path());
    ASSERT_EQ(own.status, 0) << own.output;
    EXPECT_EQ(builtByRank(many), builtByRank(own));
    if (processes > 1) {
      for (const int built : builtByRank(many)) EXPECT_LT(built, wires);
    }
    std::vector<std::string> completed = args;
    completed.insert(completed.end(), {"-complete", "true"});
    const RunResult whole = runKerfelMpi(processes, completed, runDir.path());
    ASSERT_EQ(whole.status, 0) << whole.output;
    for (const int built : builtByRank(whole)) EXPECT_EQ(built, wires);
  }
  // The database or the picture alone: the ranks send its items only.
  const std::pair<const char*, const std::string*> alone[] = {{"out.lyrdb", &database}, {"out.svg", &picture}};
  for (const auto& [file, expected] : alone) {
    SCOPED_TRACE(file);
    std::vector<std::string> fileOnly = withoutFiles;
    fileOnly.insert(fileOnly.end(), {std::string(file) == "out.svg" ? "-svg" : "-rdb", file});
    const TempDir runDir;
    const RunResult run = runKerfelMpi(2, fileOnly, runDir.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile(runDir.file(file)), *expected);
  }
}

// Per component of a report, in order, the text of its entry.
std::vector<std::string> componentEntries(const std::string& report) {
  std::vector<std::string> entries;
  const std::regex entry("\\{\"component\": [^{}]*\\}");
  for (std::sregex_iterator it(report.begin(), report.end(), entry), end; it != end; ++it) entries.push_back(it->str());
  return entries;
}

double numberIn(const std::string& entry, const std::string& key) {
  std::smatch found;
  if (!std::regex_search(entry, found, std::regex("\"" + key + "\": ([-+.0-9eE]+)"))) return -1.0;
  return std::stod(found[1].str());
}

// The generated layout's largest component, of about 49,000 nodes, is annealed by 2 and 3 ranks
// together; its few small ones stay on one rank each. The shared component's solution satisfies
// every row and lies within 2 % of one process's objective (one process's own objective
// scatters by about 1 % from seed to seed at this size), the others' results are kerfel's, and
// the run repeats itself.
TEST(MpiSharedAnnealing, TheDominantComponentIsAnnealedByAllRanksNearOneProcesssObjective) {
  const TempDir dir;
  const std::string layout = dir.file("gen.ascii");
  ASSERT_EQ(std::system((std::string(KERFEL_GEN_BINARY) + " --wires 40000 --seed 3 -o '" + layout + "'").c_str()), 0);
  const std::vector<std::string> args = {"-inlib", layout, "-solver", "fast", "-report", "report.json"};
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 0) << single.output;
  const std::vector<std::string> alone = componentEntries(reportWithoutTimes(readFile(dir.file("report.json"))));
  ASSERT_GE(alone.size(), 2u);
  ASSERT_GT(numberIn(alone[0], "nodes"), 40000);
  for (std::size_t c = 1; c < alone.size(); ++c) ASSERT_LT(numberIn(alone[c], "nodes"), 100);
  for (const int processes : {2, 3}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(many.status, 0) << many.output;
    const std::string report = reportWithoutTimes(readFile(runDir.file("report.json")));
    const std::vector<std::string> shared = componentEntries(report);
    ASSERT_EQ(shared.size(), alone.size());
    EXPECT_NE(shared[0].find("\"feasible\": true, \"objective_agrees\": true"), std::string::npos) << shared[0];
    EXPECT_NE(shared[0], alone[0]);  // annealed together, not as one process anneals it
    EXPECT_NEAR(numberIn(shared[0], "objective"), numberIn(alone[0], "objective"),
                0.02 * numberIn(alone[0], "objective"));
    for (std::size_t c = 1; c < alone.size(); ++c) EXPECT_EQ(shared[c], alone[c]);
    const RunResult again = runKerfelMpi(processes, args, runDir.path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(reportWithoutTimes(readFile(runDir.file("report.json"))), report);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MpiRun, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A run that fails on one rank ends on all: one ERROR line (kerfel's, with its line number),
// kerfel's exit status, and no result file, not even one an earlier run left.
TEST(MpiRunFailure, AnErrorOnAnyRankEndsTheRunWithKerfelsErrorAndNoResults) {
  const std::string badCoordinate = "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: 0: 0, 10.5: 0, 10: 40, 0: 40, 0: 0\nENDEL\n";
  const std::string failingSolver = "#!/bin/sh\nexit 1\n";
  const struct {
    const char* name;
    std::string layout;
    std::string solver;  // the solver command's script, if one is put on PATH
    std::vector<std::string> options;
    bool resultFiles;
  } cases[] = {
      // The error lies at 3/5 of the file: in the part of rank 1 of 2, 1 of 3 and 2 of 4.
      {"input error", awkwardLayout(400, kUncut + badCoordinate), "", {"-solver", "fast"}, true},
      // The same where each rank would keep only its own components.
      {"input error without result files", awkwardLayout(400, kUncut + badCoordinate), "", {"-solver", "fast"}, false},
      // Rank 0 fails while the others wait for the solutions.
      {"solver failure", awkwardLayout(200, ""), failingSolver, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    writeFile(dir.file("layout.ascii"), c.layout);
    const TempDir solver;
    if (!c.solver.empty()) {
      writeFile(solver.file("gurobi.sh"), c.solver);
      chmod(solver.file("gurobi.sh").c_str(), 0755);
    }
    std::vector<std::string> args = {"-inlib", dir.file("layout.ascii")};
    if (c.resultFiles) {
      args.insert(args.end(), {"-outlib", "out.ascii", "-report", "report.json", "-rdb", "out.lyrdb", "-svg", "out.svg"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult single = runKerfel(args, dir.path(), solver.path());
    ASSERT_EQ(single.status, 1) << single.output;
    for (const int processes : {2, 3, 4}) {
      SCOPED_TRACE("processes: " + std::to_string(processes));
      const TempDir runDir;
      writeFile(runDir.file("out.ascii"), "an earlier run's result\n");
      const RunResult many = runKerfelMpi(processes, args, runDir.path(), solver.path());
      EXPECT_EQ(many.status, 1);
      EXPECT_EQ(comparable(many.output), comparable(single.output));
      EXPECT_EQ(rankLines(many.output), 0);
      EXPECT_EQ(fileExists(runDir.file("out.ascii")), !c.resultFiles);
      EXPECT_FALSE(fileExists(runDir.file("report.json")));
      EXPECT_FALSE(fileExists(runDir.file("out.lyrdb")));
      EXPECT_FALSE(fileExists(runDir.file("out.svg")));
      // Nor a file begun under a temporary name.
      for (const auto& entry : std::filesystem::directory_iterator(runDir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("out.", 0) != 0 || name == "out.ascii") << name;
      }
    }
  }
}

// With the script solver each rank but 0 works in a directory of its own, rank.N: a failed solver
// leaves the files of every rank that ran it for a look, as kerfel leaves its own, and a link in
// the place of a rank's directory ends the run with nothing written through it.
TEST(MpiRunFailure, ScriptSolverFilesOfEachRankStayAfterAFailureAndNeverGoThroughALink) {
  const std::vector<std::string> args = {"-inlib", source("data/sample.ascii")};  // two components
  const TempDir solver;
  writeFile(solver.file("gurobi.sh"), "#!/bin/sh\nexit 1\n");
  chmod(solver.file("gurobi.sh").c_str(), 0755);
  {
    const TempDir runDir;
    const RunResult run = runKerfelMpi(2, args, runDir.path(), solver.path());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ERROR| solver run failed with exit status 1"), std::string::npos) << run.output;
    EXPECT_TRUE(fileExists(runDir.file("problem.lp")));
    EXPECT_TRUE(fileExists(runDir.file("rank.1/problem.lp")));
  }
  {
    const TempDir runDir, elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), runDir.file("rank.1"));
    const SolverDouble working;  // so that rank 0 gets through
    const RunResult run = runKerfelMpi(2, args, runDir.path(), working.dir());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ERROR| rank.1 in the working directory is a symbolic link"), std::string::npos)
        << run.output;
    EXPECT_EQ(entriesOf(elsewhere.path()), std::vector<std::string>{});
  }
}

// A run that leaves more conflicts than -maxconflicts writes its results and ends with status 3,
// on many processes as on one.
TEST(MpiRunFailure, TooManyConflictsKeepTheResultsAndStatus3) {
  const std::vector<std::string> args = {"-inlib", source("data/sample.ascii"), "-solver", "fast", "-outlib", "out.ascii",
                                         "-maxconflicts", "0"};
  const TempDir dir;
  const RunResult single = runKerfel(args, dir.path());
  ASSERT_EQ(single.status, 3) << single.output;
  for (const int processes : {2, 3}) {
    SCOPED_TRACE("processes: " + std::to_string(processes));
    const TempDir runDir;
    const RunResult many = runKerfelMpi(processes, args, runDir.path());
    EXPECT_EQ(many.status, 3);
    EXPECT_EQ(comparable(many.output), comparable(single.output));
    EXPECT_EQ(readFile(runDir.file("out.ascii")), readFile(dir.file("out.ascii")));
  }
}

}  // namespace
