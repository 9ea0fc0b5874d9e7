/*
 * Defines Kerfel's end-cut compatibility methods: every compatibility test is false, and the
 * end-cut generation returns -1.
 */
#include "Kerfel.h"

void Kerfel::genEndCutsRelationships() {}
bool Kerfel::isCmpt(Endcut*, Endcut*) { return false; }
bool Kerfel::isCmpt(myBox*, myBox*) { return false; }
bool Kerfel::isCmpt_E2E(myBox*, myBox*) { return false; }
int Kerfel::genEndCut_E2E(myBox*, myBox*, int&, int&, int&, int&) { return -1; }
