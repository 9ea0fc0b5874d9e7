// "-complete": the wires set aside by the simplification take masks in the result files, in the
// reverse of their removal order, and the conflicts that leaves are counted and marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/RunKerfel.h"
#include "support/ResultFileParsing.h"

namespace {

using resultfiles::Element;
using resultfiles::LayoutFile;
using resultfiles::parseLayout;

const std::string kSample = KERFEL_SOURCE_DIR "/data/sample.ascii";

int total(const std::string& report, const std::string& key) {
  return (int)resultfiles::reportNumber(report, key, report.find("\"totals\""));
}

std::string boundary(int x1, int y1, int x2, int y2) {
  const std::string a = std::to_string(x1) + ": " + std::to_string(y1), b = std::to_string(x2) + ": " + std::to_string(y1),
                    c = std::to_string(x2) + ": " + std::to_string(y2), d = std::to_string(x1) + ": " + std::to_string(y2);
  return "BOUNDARY\nLAYER: 1\nDATATYPE: 0\nXY: " + a + ", " + b + ", " + c + ", " + d + ", " + a + "\nENDEL\n";
}

// Two components, both set aside whole (no wire has three neighbours), far apart so that no wire
// spans enough of the layout to count as a power rail.
//   A chain A - B - C (wires 0, 1, 2): removed in the order A, C, B (C is left alone when B goes).
//   A triangle X, Y, Z (wires 3, 4, 5): removed in the order X, Z, Y.
// Restored backwards: B takes mask 0, then C and A the other mask, 1, which needs no end-cut; in
// wire order A, B, C would take 0, 1, 0. Y takes 0, Z then 1, and X, next to both, meets a
// neighbour on either mask: on mask 0 the end-cut across the gap of 60 between X and Y resolves
// their conflict, so X takes mask 0 with that end-cut.
std::string completionLayout() {
  return "HEADER 5\nBGNLIB\nLIBNAME t\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n" + boundary(0, 0, 100, 40) +
         boundary(0, 100, 100, 140) + boundary(0, 200, 100, 240) + boundary(5000, 0, 5100, 40) +
         boundary(5000, 100, 5100, 140) + boundary(5150, 50, 5250, 90) + "ENDSTR\nENDLIB\n";
}

// Layer-1 datatype of each wire, by its first vertex.
std::map<std::pair<long long, long long>, int> datatypesByCorner(const LayoutFile& layout) {
  std::map<std::pair<long long, long long>, int> datatypes;
  for (const Element& e : layout.elements) {
    if (e.layer == 1) datatypes[e.xy.front()] = e.datatype;
  }
  return datatypes;
}

struct Outcome {
  RunResult result;
  LayoutFile layout;
  std::string report;
  std::string picture;
};

Outcome runWith(const std::string& input, std::vector<std::string> extra) {
  TempDir dir;
  std::vector<std::string> args = {"-inlib", input, "-solver", "fast", "-outlib", "out.ascii", "-report", "report.json",
                                   "-svg", "out.svg"};
  args.insert(args.end(), extra.begin(), extra.end());
  Outcome run;
  run.result = runKerfel(args, dir.path());
  run.layout = parseLayout(dir.file("out.ascii"));
  run.report = readFile(dir.file("report.json"));
  run.picture = readFile(dir.file("out.svg"));
  return run;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The corners of an element's vertex list that is a rectangle: lower left, upper right.
std::pair<std::pair<long long, long long>, std::pair<long long, long long>> corners(const Element& e) {
  std::pair<long long, long long> low = e.xy.front(), high = e.xy.front();
  for (const auto& [x, y] : e.xy) {
    low = {std::min(low.first, x), std::min(low.second, y)};
    high = {std::max(high.first, x), std::max(high.second, y)};
  }
  return {low, high};
}

TEST(Completion, RestoresInReverseRemovalOrderAndCutsWhereAnEndCutResolvesAConflict) {
  TempDir dir;
  writeFile(dir.file("in.ascii"), completionLayout());

  const Outcome completed = runWith(dir.file("in.ascii"), {"-complete", "1"});
  ASSERT_EQ(completed.result.status, 0) << completed.result.output;
  const std::map<std::pair<long long, long long>, int> expected = {
      {{0, 0}, 1}, {{0, 100}, 0}, {{0, 200}, 1}, {{5000, 0}, 0}, {{5000, 100}, 0}, {{5150, 50}, 1}};
  EXPECT_EQ(datatypesByCorner(completed.layout), expected);
  ASSERT_EQ(completed.layout.count(101, 0), 1);
  for (const Element& e : completed.layout.elements) {
    if (e.layer == 101) {
      EXPECT_EQ(corners(e), std::make_pair(std::make_pair(5000LL, 40LL), std::make_pair(5100LL, 100LL)))
          << "the end-cut fills the gap between X and Y";
    }
  }
  EXPECT_EQ(completed.layout.count(102, 0), 0);
  EXPECT_EQ(total(completed.report, "completion_conflicts"), 0);
  EXPECT_EQ(total(completed.report, "completion_end_cuts"), 1);
  EXPECT_EQ(total(completed.report, "placed_end_cuts"), 0);
  EXPECT_TRUE(has(completed.result.output, "STAT | # of conflicts = 0\n")) << completed.result.output;
  EXPECT_TRUE(has(completed.result.output, "STAT | # of end-cuts = 1\n")) << completed.result.output;
  EXPECT_FALSE(has(completed.picture, "#bdbdbd")) << "nothing is drawn or explained as set aside";

  // Without the option the wires stay set aside, and nothing counts, cuts or marks them.
  const Outcome plain = runWith(dir.file("in.ascii"), {});
  ASSERT_EQ(plain.result.status, 0) << plain.result.output;
  EXPECT_EQ(plain.layout.count(1, 2), 6);
  EXPECT_EQ(plain.layout.count(101, 0), 0);
  EXPECT_EQ(plain.layout.count(102, 0), 0);
  EXPECT_FALSE(has(plain.report, "complet"));
  EXPECT_TRUE(has(plain.result.output, "STAT | # of conflicts = 0\n")) << plain.result.output;
  EXPECT_TRUE(has(plain.result.output, "STAT | # of end-cuts = 0\n")) << plain.result.output;
}

// Three wires in conflict with each other, set aside whole, where no end-cut may be placed: one
// conflict is left and marked. A lone wire far below widens the layout, so that none of the
// three spans enough of it to count as a power rail.
struct UncuttableTriangle {
  const char* name;
  std::string wires;
};

void PrintTo(const UncuttableTriangle& triangle, std::ostream* out) { *out << triangle.name; }

class CompletionWithoutEndCut : public ::testing::TestWithParam<UncuttableTriangle> {};

TEST_P(CompletionWithoutEndCut, LeavesOneConflictAndMarksIt) {
  TempDir dir;
  writeFile(dir.file("in.ascii"), "HEADER 5\nBGNLIB\nLIBNAME t\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n" +
                                      GetParam().wires + boundary(5000, -300, 5100, -260) + "ENDSTR\nENDLIB\n");
  const Outcome completed = runWith(dir.file("in.ascii"), {"-complete", "1"});
  ASSERT_EQ(completed.result.status, 0) << completed.result.output;
  EXPECT_EQ(completed.layout.count(1, 2), 0);
  EXPECT_EQ(completed.layout.count(101, 0), 0) << "no end-cut";
  EXPECT_EQ(completed.layout.count(102, 0), 1) << "one marker";
  EXPECT_EQ(total(completed.report, "completion_conflicts"), 1);
  EXPECT_EQ(total(completed.report, "completion_end_cuts"), 0);
  EXPECT_TRUE(has(completed.result.output, "STAT | # of conflicts = 1\n")) << completed.result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompletionWithoutEndCut,
    ::testing::Values(
        // Gaps of 10, narrower than the narrowest end-cut (15).
        UncuttableTriangle{"GapsTooNarrow", boundary(0, 0, 100, 40) + boundary(0, 50, 100, 90) +
                                                boundary(110, 0, 150, 90)},
        // X and Y 60 apart, room for an end-cut, but the third wire crosses the gap: an end-cut
        // there would cut a wire that was set aside too.
        UncuttableTriangle{"GapCrossedBySetAsideWire", boundary(0, 0, 100, 40) + boundary(0, 100, 100, 140) +
                                                           boundary(45, 40, 55, 100)}),
    [](const ::testing::TestParamInfo<UncuttableTriangle>& info) { return std::string(info.param.name); });

// On the sample, completion changes nothing of the solved components: the same elements in the
// same order, except that every set-aside wire is on a mask, the completion's end-cuts follow the
// others on the cut layer, and the markers of its conflicts follow the others. Every conflict
// counted is marked, and every end-cut counted is written.
TEST(Completion, GivesEveryWireOfTheSampleAMaskAndMarksEveryConflict) {
  const Outcome plain = runWith(kSample, {});
  const Outcome completed = runWith(kSample, {"-complete", "true"});
  ASSERT_EQ(plain.result.status, 0) << plain.result.output;
  ASSERT_EQ(completed.result.status, 0) << completed.result.output;

  EXPECT_GT(plain.layout.count(1, 2), 0);
  EXPECT_EQ(completed.layout.count(1, 2), 0);
  const int unresolved = total(completed.report, "unresolved_conflicts");
  const int completion = total(completed.report, "completion_conflicts");
  const int placed = total(completed.report, "placed_end_cuts");
  const int completionCuts = total(completed.report, "completion_end_cuts");
  EXPECT_EQ(unresolved, total(plain.report, "unresolved_conflicts"));
  EXPECT_EQ(placed, total(plain.report, "placed_end_cuts"));
  EXPECT_GT(completionCuts, 0);
  EXPECT_EQ(completed.layout.count(102, 0), unresolved + completion);
  EXPECT_TRUE(has(completed.result.output, "STAT | # of conflicts = " + std::to_string(unresolved + completion) + "\n"))
      << completed.result.output;
  EXPECT_TRUE(has(completed.result.output, "STAT | # of end-cuts = " + std::to_string(placed + completionCuts) + "\n"))
      << completed.result.output;

  // The cut layer apart: an end-cut is written as one element per rectangle.
  auto split = [](const std::vector<Element>& elements, std::vector<Element>& cuts) {
    std::vector<Element> others;
    for (const Element& e : elements) (e.layer == 101 ? cuts : others).push_back(e);
    return others;
  };
  std::vector<Element> cutsBefore, cutsAfter;
  const std::vector<Element> before = split(plain.layout.elements, cutsBefore);
  const std::vector<Element> after = split(completed.layout.elements, cutsAfter);
  ASSERT_GE(cutsAfter.size(), cutsBefore.size() + completionCuts);
  for (size_t k = 0; k < cutsBefore.size(); ++k) EXPECT_EQ(cutsAfter[k].xy, cutsBefore[k].xy) << "end-cut " << k;

  ASSERT_EQ(after.size(), before.size() + completion);
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(after[k].layer, before[k].layer) << "element " << k;
    EXPECT_EQ(after[k].xy, before[k].xy) << "element " << k;
    if (before[k].layer == 1 && before[k].datatype == 2) {
      EXPECT_TRUE(after[k].datatype == 0 || after[k].datatype == 1) << "element " << k;
    } else {
      EXPECT_EQ(after[k].datatype, before[k].datatype) << "element " << k;
    }
  }
  for (size_t k = before.size(); k < after.size(); ++k) {
    EXPECT_EQ(std::make_pair(after[k].layer, after[k].datatype), std::make_pair(102, 0)) << "element " << k;
  }
}

}  // namespace
