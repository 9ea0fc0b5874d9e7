#include "Kerfel_Orvane13.h"

void Kerfel_Orvane13::writeIlpFile(int) {}
bool Kerfel_Orvane13::searchShortEndCutCycle(int, int, int, std::vector<int>&, std::vector<int>&, std::vector<int>&) {
  return false;
}
