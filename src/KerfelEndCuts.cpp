#include "Kerfel.h"

std::pair<int, int> getNum2Num3(int, int, int, int) { return {0, 0}; }
void Kerfel::generateEndCuts_new() {}
bool Kerfel::findEndCut(shapeEdge*, shapeEdge*, int&, int&, int&, int&) { return false; }
bool Kerfel::isEndCutOK(int, int, int, int) { return false; }
Endcut* Kerfel::getEndcut(int, int, int) { return nullptr; }
