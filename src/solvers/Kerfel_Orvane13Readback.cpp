// Solutions into the layout records: every value checked, then the masks of the super-shapes
// and the placed flags of the end-cut candidates set, whichever solver gave them.
#include <cstdio>

#include "run/Kerfel_Orvane13.h"
#include "run/RunError.h"
#include "run/messages.h"
#include "solvers/SolutionFile.h"
#include "solvers/vLibGurobi.h"

namespace {

// Every variable of the model is a 0-1 variable; a solver that says otherwise is wrong.
void checkValues(const IlpModel& model, const Solution& solution, int component) {
  if (solution.values.size() != model.variables.size() ||
      (!solution.given.empty() && solution.given.size() != model.variables.size()))
    throw runError(msg::kSolutionSize, component, (int)solution.values.size(), (int)model.variables.size());
  for (int v = 0; v < (int)solution.values.size(); ++v) {
    const int value = solution.values[v];
    if (value != 0 && value != 1) throw runError(msg::kValueNotBinary, model.name(v).c_str(), value, component);
  }
}

// The masks and end-cuts are what a solution is read for: a solver that leaves any of them out
// has not solved the model, whatever else it gave. The other variables follow from these.
void checkEveryMaskAndCutGiven(const IlpModel& model, const Solution& solution, int component) {
  int firstMissing = -1, missing = 0;
  for (int v = 0; v < (int)model.variables.size(); ++v) {
    const IlpModel::Kind kind = model.variables[v].kind;
    if ((kind != IlpModel::Kind::Node && kind != IlpModel::Kind::Cut) || solution.gives(v)) continue;
    if (missing++ == 0) firstMissing = v;
  }
  if (missing > 0) throw runError(msg::kValueMissing, model.name(firstMissing).c_str(), component, missing);
}

}  // namespace

void Kerfel_Orvane13::parseIlpSolution(int component) {
  const std::string path = vLib::solverFile(m_solverSettings.workDir, vLib::outIlpName);
  storeSolution(component, readSolutionFile(modelOf(component), path, component, m_out));
}

void Kerfel_Orvane13::storeSolution(int component, const Solution& solution) {
  storeSolution(component, modelOf(component), solution);
}

void Kerfel_Orvane13::storeSolution(int component, const IlpModel& model, const Solution& solution) {
  checkValues(model, solution, component);
  checkEveryMaskAndCutGiven(model, solution, component);
  SolverFigures figures;
  figures.read = true;
  figures.header = solution.header;
  figures.quality = solution.quality;
  for (int v = 0; v < (int)solution.values.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    const int value = solution.values[v];
    switch (variable.kind) {
      case IlpModel::Kind::Node:
        m_DGs[component][variable.first]->setMultiColorFinal(value);
        break;
      case IlpModel::Kind::Cut:
        // A zero leaves the flag alone: a pre-selected candidate stays placed.
        if (value == 1) m_endCuts[component][variable.first]->setUse(true);
        break;
      case IlpModel::Kind::Conflict:
        figures.unresolved += value;
        break;
      case IlpModel::Kind::Stitch:
        figures.stitches += value;
        break;
      case IlpModel::Kind::Cycle:
        break;
    }
  }
  if ((int)m_solverFigures.size() <= component) m_solverFigures.resize(component + 1);
  m_solverFigures[component] = figures;
}
