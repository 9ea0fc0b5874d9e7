#pragma once
// The compiled-in rules of a run. They are constants: a run takes its own copy in RunRules,
// which the command line may change, so that runs in one process never share settings.

constexpr int MINDPLDIST = 120;  // minimum same-mask spacing ("-mindp")
constexpr int PITCH = 80;        // wire pitch
constexpr int NUM_COLORS = 3;    // number of colours
constexpr int INIT_COLOR = -1;   // colour of a shape that has none yet
constexpr double ALPHA = 0.1;    // initial stitch weight of the ILP objective

constexpr int MAX_COORDINATE = 1073741822;  // largest magnitude of a coordinate read or asked for
constexpr int MAX_MINDP = 100000000;         // largest "-mindp"
constexpr int kTooManyConflictsStatus = 3;   // exit status of a run that leaves more than "-maxconflicts"
constexpr int MAX_GDS_LAYER = 32767;         // largest layer number of a GDSII stream (16 bits, signed)
// Boxes are grown and searched by up to twice the spacing and pitch around any coordinate; with
// this much headroom no such sum can leave the int range.
static_assert(MAX_COORDINATE + 4LL * (MAX_MINDP + PITCH) < 2147483647LL, "spacing bound too large");

// Bounds of "-rulescale": every scaled rule stays at least 1 and within the spacing bound.
constexpr double MIN_RULE_SCALE = 0.1;
constexpr double MAX_RULE_SCALE = 800000;

// The length rules of one run. The end-cut limits follow the compiled spacing (times
// "-rulescale"), not "-mindp".
struct RunRules {
  int minDpDist = MINDPLDIST;
  int pitch = PITCH;
  int numColors = NUM_COLORS;
  int minEcWidth = MINDPLDIST / 8;    // narrowest end-cut
  int maxEcWidth = MINDPLDIST;        // widest end-cut
  int minEdgeWidth = MINDPLDIST / 8;  // shortest outline edge that may hold an end-cut
};
