/*
 * Defines Design's reading methods: the readers do nothing, the header scale is 1.0, the layer
 * number -1, and the searches fail.
 */
#include "Design.h"

void Design::readAll() {}
void Design::readASCII() {}
float Design::readAsciiHeader(std::istream&) { return 1.0f; }
bool Design::readSearchUntil(std::istream&, const std::string&, const std::string&) { return false; }
int Design::readLayerNum(std::istream&, const std::string&) { return -1; }
bool Design::readBlock(std::istream&, float) { return false; }
