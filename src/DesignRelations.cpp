#include "Design.h"

void Design::generateLGs() {}
void Design::relationMetals(WireList&) {}
bool Design::isVddGnd(myShape*) { return false; }
void Design::relation4Realboxes(WireList&) {}
void Design::indepentCmpComputation(WireList&) {}
