#pragma once
// Global parameters, read everywhere, changed only by the command line.

constexpr int DEFAULT_MINDPLDIST = 120;

extern int MINDPLDIST;  // minimum same-mask spacing ("-mindp")
extern int PITCH;       // wire pitch
extern int NUM_COLORS;  // number of colours
extern int INIT_COLOR;  // colour of a shape that has none yet
extern double ALPHA;    // initial stitch weight of the ILP objective
