/*
 * Checks, through EndCutLayout, which pairs of end-cut candidates Kerfel records as incompatible
 * after genEndCutsRelationships, and which candidates preSelection then marks as used. Each
 * parameterized case builds two candidates in component 0, plus optional one-piece wires, and
 * expects each candidate's conflict list to hold exactly the other's local id or nothing. Two
 * plain tests show that candidates in different components are never related, and that
 * pre-selection leaves out the candidates that have a conflict.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/EndCutLayout.h"

namespace {

struct CompatCase {
  const char* name;
  std::vector<Rect> first;     // rectangles of one candidate
  std::vector<Rect> second;    // rectangles of the other
  std::vector<Rect> blockers;  // one-piece wires
  bool incompatible;
};

void PrintTo(const CompatCase& c, std::ostream* os) { *os << c.name; }

class EndCutCompatTest : public ::testing::TestWithParam<CompatCase> {};

// Each pair is judged from its lower unique id; both creation orders must record it alike.
TEST_P(EndCutCompatTest, RecordsIncompatiblePairsBothWaysOnce) {
  const CompatCase& c = GetParam();
  // Each case runs twice with the two candidates created in swapped order, so a and b trade places
  // and the result must not depend on which was made first.
  for (bool firstCreatedFirst : {true, false}) {
    SCOPED_TRACE(firstCreatedFirst ? "first created first" : "second created first");
    EndCutLayout layout;
    // The blockers are added before the candidates, so they are in the layout when the
    // relationships are generated.
    for (const Rect& r : c.blockers) layout.addWire({r});
    Endcut* a = layout.addEndcut(0, firstCreatedFirst ? c.first : c.second);
    Endcut* b = layout.addEndcut(0, firstCreatedFirst ? c.second : c.first);

    layout.k.genEndCutsRelationships();

    const std::vector<int> none;
    // The expected list has one entry, so a pair recorded twice on the same candidate also fails.
    EXPECT_EQ(EndCutLayout::conflictsOf(a), c.incompatible ? std::vector<int>{b->getLocalId()} : none);
    EXPECT_EQ(EndCutLayout::conflictsOf(b), c.incompatible ? std::vector<int>{a->getLocalId()} : none);
  }
}

const Rect kCut{0, 0, 40, 40};
const Rect kUpperRight{60, 60, 100, 100};
const Rect kLowerRight{60, -100, 100, -60};

// Worked spans: kCut covers y 0..40, so a neighbour at y 26..66 shares 14 and is flagged, while
// one at y 25..65 shares 15 and is not. The diagonal pairs are flagged only when both corner
// blockers are present, never with one. A candidate 200 right of kCut (x 240) is still flagged,
// but one 301 right of it (x 341) is not.
INSTANTIATE_TEST_SUITE_P(
    Kerfel, EndCutCompatTest,
    ::testing::Values(
        CompatCase{"Overlapping", {kCut}, {{20, 20, 60, 60}}, {}, false},
        CompatCase{"SideBySideSpan14", {kCut}, {{60, 26, 100, 66}}, {}, true},
        CompatCase{"SideBySideSpan15", {kCut}, {{60, 25, 100, 65}}, {}, false},
        CompatCase{"AboveSpan14", {kCut}, {{26, 60, 66, 100}}, {}, true},
        CompatCase{"AboveSpan15", {kCut}, {{25, 60, 65, 100}}, {}, false},
        CompatCase{"Abutting", {kCut}, {{40, 0, 80, 40}}, {}, false},
        CompatCase{"PieceInTheGap", {kCut}, {{60, 0, 100, 40}}, {{45, 10, 55, 30}}, true},
        // Farther apart than the spacing rule, yet inside the search window: still judged.
        CompatCase{"FarButInsideTheWindow", {kCut}, {{240, 30, 280, 70}}, {}, true},
        CompatCase{"BeyondTheSearchWindow", {kCut}, {{341, 30, 381, 70}}, {}, false},
        CompatCase{"DiagonalFree", {kCut}, {kUpperRight}, {}, false},
        CompatCase{"DiagonalLowerCornerBlocked", {kCut}, {kUpperRight}, {{70, 20, 80, 30}}, false},
        CompatCase{"DiagonalUpperCornerBlocked", {kCut}, {kUpperRight}, {{20, 70, 30, 80}}, false},
        CompatCase{"DiagonalBothCornersBlocked", {kCut}, {kUpperRight}, {{70, 20, 80, 30}, {20, 70, 30, 80}}, true},
        CompatCase{"AntiDiagonalOneCornerBlocked", {kCut}, {kLowerRight}, {{20, -50, 30, -40}}, false},
        CompatCase{"AntiDiagonalBothCornersBlocked",
                   {kCut},
                   {kLowerRight},
                   {{20, -50, 30, -40}, {70, -20, 80, -10}},
                   true},
        // The nearer rectangle of the second candidate shares only 14 with the first.
        CompatCase{"NearestRectanglesDecide", {kCut}, {{100, 0, 140, 40}, {50, 26, 90, 66}}, {}, true}),
    [](const ::testing::TestParamInfo<CompatCase>& info) { return info.param.name; });

// Same geometry as SideBySideSpan14, which is flagged within one component, but here the
// candidates are in components 0 and 1.
TEST(EndCutCompat, NeverAcrossComponents) {
  EndCutLayout layout;
  Endcut* a = layout.addEndcut(0, {kCut});
  Endcut* b = layout.addEndcut(1, {{60, 26, 100, 66}});
  layout.k.genEndCutsRelationships();
  EXPECT_TRUE(EndCutLayout::conflictsOf(a).empty());
  EXPECT_TRUE(EndCutLayout::conflictsOf(b).empty());
}

TEST(EndCutPreSelection, PlacesExactlyTheUnopposedCandidates) {
  EndCutLayout layout;
  Endcut* a = layout.addEndcut(0, {kCut});
  Endcut* b = layout.addEndcut(0, {{60, 26, 100, 66}});  // incompatible with a
  Endcut* alone = layout.addEndcut(0, {{2000, 0, 2040, 40}});
  Endcut* otherComponent = layout.addEndcut(1, {{100, 0, 140, 40}});
  layout.k.genEndCutsRelationships();

  // rfind at position 0 checks that the captured output starts with the runtime line.
  testing::internal::CaptureStdout();
  layout.k.preSelection();
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("STAT | runtime of end-cut pre-selection = ", 0), 0u);

  // a and b conflict, so neither is used; alone is far away and otherComponent is alone in
  // component 1, so both have no conflicts and are used.
  EXPECT_FALSE(a->getUse());
  EXPECT_FALSE(b->getUse());
  EXPECT_TRUE(alone->getUse());
  EXPECT_TRUE(otherComponent->getUse());
}

}  // namespace
