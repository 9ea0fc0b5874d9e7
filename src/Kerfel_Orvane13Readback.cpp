/*
 * parseIlpSolution has an empty body and ignores its argument.
 */
#include "Kerfel_Orvane13.h"

void Kerfel_Orvane13::parseIlpSolution(int) {}
