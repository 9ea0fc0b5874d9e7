/*
 * Defines Design's projection and box-splitting methods with empty bodies; none of them changes
 * its arguments or the design.
 */
#include "Design.h"

void Design::projection() {}
void Design::splitRealboxes2Myboxes(myShape*) {}
void Design::StitchGenerateTPL_Points(const myBox*, std::vector<myBox*>, std::vector<int>&, int, int, bool) {}
void Design::relation4Myboxes(std::vector<WireList>&) {}
void Design::relation4Myboxes(WireList&) {}
void Design::relation4Myboxes(myShape*) {}
