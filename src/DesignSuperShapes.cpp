/*
 * Defines Design's graph and stitch methods: graph generation and shape conversion do nothing, the
 * component id is 0, and every stitch, slice, neighbour or conflict test answers false.
 */
#include "Design.h"

void Design::generateDGs() {}
int Design::generateLGCmpID(WireList) { return 0; }
void Design::generateDGs(WireList, DGraph&, int, bool) {}
void Design::shape2Sushape(myShape*, DGraph&, bool) {}
bool Design::canIntroStitch(myBox*, myBox*) { return false; }
bool Design::canIntroStitch_TPL(myBox*, myBox*) { return false; }
bool Design::canIntroStitch_DPL(myBox*, myBox*) { return false; }
bool Design::bIsBoundSlice(myBox*, myBox*) { return false; }
bool Design::bShareDiffDirtNeighbor(myBox*, myBox*) { return false; }
bool Design::bIsConflict(const myBox*, const myBox*, int) const { return false; }
