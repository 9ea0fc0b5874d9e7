#include "run/Kerfel_Orvane13.h"

#include <cstdio>
#include <string>

#include "run/messages.h"
#include "run/vLibTimer.h"

namespace {
constexpr int kBannerWidth = 69;

void printCentred(const std::string& text) {
  const int pad = kBannerWidth - (int)text.size();
  const int left = pad / 2;
  std::printf("%*s%s%*s\n", left, "", text.c_str(), pad - left, "");
}
}  // namespace

void Kerfel_Orvane13::printWelcome() {
  const std::string frame(kBannerWidth + 2, '=');
  std::printf("\n\n%s\n", frame.c_str());
  printCentred("Kerfel_Orvane13 - Version 1.0");
  printCentred("Layout decomposition for triple patterning with end-cuts");
  printCentred("Conflict graphs, stitch candidates and super-shapes");
  printCentred("End-cut candidates between conflicting super-shapes");
  printCentred("One 0-1 integer program per independent component");
  printCentred("Built on Boost.Graph and Boost.Polygon");
  std::printf("%s\n", frame.c_str());
}

void Kerfel_Orvane13::printUsage() {
  std::printf("\n");
  std::printf("===========        Kerfel_Orvane13 Usage        ==========\n");
  std::printf("\"-help\"          : showing the command help. \n");
  std::printf("\"-inlib\"         : followed by input ascii layout name (default: \"c1sim_merged.ascii\"). \n");
  std::printf("\"-mindp\"         : followed by an integer, indicate the number of coloring space. \n");
  std::printf("\"-usestitch\"     : followed by a bool, whether allow stitch candidates (default: true)\n");
  std::printf("\n");
}

void Kerfel_Orvane13::solve() {
  const double graphStart = vLib::timer(), graphWallStart = vLib::wallTime();
  genGraphs();
  m_graphSeconds = vLib::timer() - graphStart;
  m_graphWallSeconds = vLib::wallTime() - graphWallStart;
  std::printf(msg::kRuntimeGraph, m_graphSeconds);

  if (m_bPreSelect) preSelection();

  const double colorStart = vLib::timer(), colorWallStart = vLib::wallTime();
  colorAssignment();
  m_colorSeconds = vLib::timer() - colorStart;
  m_colorWallSeconds = vLib::wallTime() - colorWallStart;
  std::printf(msg::kRuntimeColor, m_colorSeconds);

  writeResults();
}

void Kerfel_Orvane13::preSelection() {
  const double start = vLib::timer();
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) {
      if (cut->getCfltIterBegin() == cut->getCfltIterEnd()) cut->setUse(true);
    }
  }
  std::printf(msg::kRuntimePreselect, vLib::timer() - start);
}

void Kerfel_Orvane13::colorAssignment() {
  std::printf(msg::kComponentsAfter, (int)m_DGs.size());
  m_solverFigures.assign(m_DGs.size(), SolverFigures());
  buildModels();
  std::vector<const IlpModel*> models;
  for (const std::unique_ptr<IlpModel>& model : m_models) models.push_back(model.get());
  const std::vector<Solution> solutions = makeSolver(m_solverName, m_solverSettings)->solveAll(models);
  for (int c = 0; c < (int)m_DGs.size(); ++c) storeSolution(c, solutions[c]);
}

void Kerfel_Orvane13::groupILP(int component) {
  if ((int)m_solverFigures.size() < (int)m_DGs.size()) m_solverFigures.resize(m_DGs.size());
  storeSolution(component, makeSolver(m_solverName, m_solverSettings)->solve(modelOf(component), component));
}
