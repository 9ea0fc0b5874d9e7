#pragma once
// The driver of a run: graph construction, optional end-cut pre-selection, and one integer
// program per component solved by the external solver. Definitions are split by stage:
//   Kerfel_Orvane13.cpp          banner, usage, solve, pre-selection, the component loop
//   Kerfel_Orvane13IlpWriter.cpp writing the LP model of a component
//   Kerfel_Orvane13Readback.cpp  reading the solution back
#include <vector>

#include "Kerfel.h"

class Kerfel_Orvane13 : public Kerfel {
 public:
  void solve() override;
  void printWelcome();
  void printUsage();
  void preSelection();
  void colorAssignment();
  void groupILP(int component);

  void writeIlpFile(int component);
  bool searchShortEndCutCycle(int component, int id1, int id2, std::vector<int>& thirds, std::vector<int>& cuts1,
                              std::vector<int>& cuts2);
  void parseIlpSolution(int component);
};
