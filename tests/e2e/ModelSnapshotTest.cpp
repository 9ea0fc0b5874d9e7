// Every model a run writes for the test layouts, compared byte for byte with the copies stored in
// tests/data/models, together with the run's statistics lines. The copies pin the models down
// while the code under them changes; with KERFEL_UPDATE_MODELS=1 in the environment the runs
// write the stored copies instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"

namespace {

struct SnapshotCase {
  std::string layout;  // below the source directory
  std::string name;    // the case's part of the stored file names
  std::vector<std::string> options;
};

// Each layout with the options that reach rows or stages its default run does not: used
// (pre-selected) end-cuts, models without stitches, runs without simplification (on the sample
// a component with no pairs), the whole layout as one component, a wider spacing with more
// short end-cut cycles. gen_w1k is one large component: its default run is kept, its variants
// repeat the sample's at four times the size. On the synthetic part -simlg 0 writes the same
// model as -simlg 1.
const std::vector<SnapshotCase> kCases = {
    {"data/sample.ascii", "default", {}},
    {"data/sample.ascii", "prslct1", {"-prslct", "1"}},
    {"data/sample.ascii", "usestitch0", {"-usestitch", "0"}},
    {"data/sample.ascii", "simlg1", {"-simlg", "1"}},
    {"data/sample.ascii", "simlg0", {"-simlg", "0"}},
    {"data/sample.ascii", "mindp160", {"-mindp", "160"}},
    {"tests/data/gen_w1k.ascii", "default", {}},
    {"tests/data/synth_neg_scale10_part.ascii", "default", {}},
    {"tests/data/synth_neg_scale10_part.ascii", "prslct1", {"-prslct", "1"}},
    {"tests/data/synth_neg_scale10_part.ascii", "usestitch0", {"-usestitch", "0"}},
    {"tests/data/synth_neg_scale10_part.ascii", "simlg1", {"-simlg", "1"}},
    {"tests/data/synth_neg_scale10_part.ascii", "mindp160", {"-mindp", "160"}},
};

std::string caseName(const SnapshotCase& c) { return std::filesystem::path(c.layout).stem().string() + "_" + c.name; }

// Names a failing case in gtest's messages.
void PrintTo(const SnapshotCase& c, std::ostream* out) { *out << caseName(c); }

// The stored copies of a case, without the extension (.lp for the models, .stdout for the
// statistics).
std::string storedPath(const SnapshotCase& c) { return std::string(KERFEL_TEST_DATA) + "/models/" + caseName(c); }

bool updating() {
  const char* update = std::getenv("KERFEL_UPDATE_MODELS");
  return update != nullptr && std::string(update) == "1";
}

// The STAT, Warning and ERROR lines of a run, run times masked: everything but the banner.
std::string statisticsLines(const std::string& output) {
  std::string kept;
  for (const std::string& line : splitLines(stableOutput(output))) {
    if (line.rfind("STAT | ", 0) == 0 || line.rfind("Warning| ", 0) == 0 || line.rfind("ERROR| ", 0) == 0)
      kept += line + "\n";
  }
  return kept;
}

int countModels(const std::string& models) {
  int count = 0;
  for (const std::string& line : splitLines(models)) count += line.rfind("\\ model ", 0) == 0;
  return count;
}

// Where two captures of models first differ: the model, the line within it ("Minimize" is
// line 1) and both lines, instead of a diff of the whole text.
std::string firstDifference(const std::string& stored, const std::string& written) {
  std::istringstream storedLines(stored), writtenLines(written);
  std::string model = "(none)";
  int line = 0;
  std::string a, b;
  for (;;) {
    const bool haveA = static_cast<bool>(std::getline(storedLines, a));
    const bool haveB = static_cast<bool>(std::getline(writtenLines, b));
    if (!haveA && !haveB) return "the lines agree; the texts differ in their last line end";
    const std::string& current = haveA ? a : b;
    if (current.rfind("\\ model ", 0) == 0) {
      model = current.substr(8);
      line = 0;
    } else {
      ++line;
    }
    if (haveA && haveB && a == b) continue;
    return "first difference at model " + model + " line " + std::to_string(line) + "\n  stored:  " +
           (haveA ? a : "(end)") + "\n  written: " + (haveB ? b : "(end)") + "\n(" +
           std::to_string(countModels(stored)) + " models stored, " + std::to_string(countModels(written)) +
           " written)";
  }
}

class ModelSnapshot : public testing::TestWithParam<SnapshotCase> {};

TEST_P(ModelSnapshot, ModelsAndStatisticsMatchTheStoredCopies) {
  const SnapshotCase& c = GetParam();
  SolverDouble solver;
  TempDir work;
  // The layout is linked in under its own name, so that the echoed parameters do not depend on
  // where the sources are.
  const std::string layout = std::filesystem::path(c.layout).filename().string();
  std::filesystem::create_symlink(std::string(KERFEL_SOURCE_DIR) + "/" + c.layout, work.file(layout));
  std::vector<std::string> args = {"-inlib", layout};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const RunResult run = runKerfel(args, work.path(), solver.dir());
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_GT(solver.modelCount(), 0);
  const std::string models = solver.models();
  const std::string statistics = statisticsLines(run.output);

  const std::string stored = storedPath(c);
  if (updating()) {
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    writeFile(stored + ".lp", models);
    writeFile(stored + ".stdout", statistics);
    std::cout << "wrote " << stored << ".lp and .stdout\n";
    return;
  }
  ASSERT_TRUE(fileExists(stored + ".lp")) << stored << ".lp is missing; KERFEL_UPDATE_MODELS=1 writes it";
  const std::string expected = readFile(stored + ".lp");
  if (models != expected) ADD_FAILURE() << caseName(c) << ": " << firstDifference(expected, models);
  EXPECT_EQ(statistics, readFile(stored + ".stdout"));
}

INSTANTIATE_TEST_SUITE_P(StoredModels, ModelSnapshot, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SnapshotCase>& info) { return caseName(info.param); });

}  // namespace
