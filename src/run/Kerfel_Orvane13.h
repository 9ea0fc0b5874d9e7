#pragma once
// The driver of a run: graph construction, optional end-cut pre-selection, and one integer
// program per component solved by the external solver. Definitions are split by stage:
//   Kerfel_Orvane13.cpp          banner, usage, solve, pre-selection, the component loop
//   Kerfel_Orvane13IlpWriter.cpp writing the LP model of a component
//   Kerfel_Orvane13Readback.cpp  reading the solution back
//   Kerfel_Orvane13Fast.cpp      the in-process solver path ("-solver fast")
//   Kerfel_Orvane13Check.cpp     judging a component's result against its model
//   Kerfel_Orvane13Results.cpp   the result files: decomposed layout and report
//   Kerfel_Orvane13Picture.cpp   the result picture
#include <memory>
#include <vector>

#include "model/ComponentCheck.h"
#include "model/IlpModel.h"
#include "run/Kerfel.h"

class Kerfel_Orvane13 : public Kerfel {
 public:
  void solve() override;
  void printWelcome();
  void printUsage();
  void preSelection();
  void colorAssignment();
  void groupILP(int component);

  IlpModel buildIlpModel(int component);
  const IlpModel& modelOf(int component);  // built from the run state on first use, then kept
  void writeIlpFile(int component);
  bool searchShortEndCutCycle(int component, int id1, int id2, std::vector<int>& thirds, std::vector<int>& cuts1,
                              std::vector<int>& cuts2);
  void parseIlpSolution(int component);
  void solveFast();
  void storeFastSolution(int component, const std::vector<int>& values, const std::string& header);

  std::vector<int> solutionValues(int component);
  ComponentCheck checkComponent(int component);

  void checkOutputPaths();
  void writeResults();
  void writeResultLayout();
  void writeReport();
  void writePicture();

  std::vector<SolverFigures> m_solverFigures;  // per component, from its solution file
  std::vector<ComponentCheck> m_checks;        // per component, filled by writeResults
  std::vector<std::unique_ptr<IlpModel>> m_models;  // per component, the model it is solved with
  double m_graphSeconds = 0.0;
  double m_colorSeconds = 0.0;
  double m_graphWallSeconds = 0.0;  // elapsed, not CPU, time of the same stages
  double m_colorWallSeconds = 0.0;
};
