/*
 * Defines Design's graph simplification methods with empty bodies that change nothing.
 */
#include "Design.h"

void Design::iterVertexRemoval(std::vector<WireList>&) {}
void Design::lgSimplification() {}
