/*
 * Checks a component's stored solution against the model it was solved with. solutionValues reads
 * the final masks and placed end-cuts into one value per model variable. checkComponent reports
 * the first value outside 0..1, derives the remaining variables, reports the first row the values
 * break, and lists the conflict pairs and stitches left at 1 together with the objective.
 */
#include <string>

#include "run/Kerfel_Orvane13.h"

// The component's final masks and placed end-cuts put into the model it was solved with.
std::vector<int> Kerfel_Orvane13::solutionValues(int c, const IlpModel& model) const {
  // Variables other than masks and end-cuts start at 0 here; completeAuxiliaries gives them their
  // values later.
  std::vector<int> values(model.variables.size(), 0);
  for (int v = 0; v < (int)values.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    if (variable.kind == IlpModel::Kind::Node) values[v] = m_DGs[c][variable.first]->getMultiColorFinal();
    if (variable.kind == IlpModel::Kind::Cut) values[v] = m_endCuts[c][variable.first]->getUse() ? 1 : 0;
  }
  return values;
}

// modelOf builds and caches the component's model on first use, so this overload can cost a model
// build.
ComponentCheck Kerfel_Orvane13::checkComponent(int c) { return checkComponent(c, modelOf(c)); }

ComponentCheck Kerfel_Orvane13::checkComponent(int c, const IlpModel& model) const {
  ComponentCheck check;
  std::vector<int> values = solutionValues(c, model);
  for (int v = 0; v < (int)values.size(); ++v) {
    if (values[v] != 0 && values[v] != 1) {
      check.feasible = false;
      check.violation = "0 <= " + model.name(v) + " <= 1";
      values[v] = values[v] > 1 ? 1 : 0;
      break;
    }
  }
  model.completeAuxiliaries(values);
  const int violated = model.firstViolatedRow(values);
  // A bound violation found above takes precedence; the row check then only completes the values.
  if (check.feasible && violated >= 0) {
    check.feasible = false;
    check.violation = model.rowText(violated).substr(1);
  }
  for (int v = 0; v < (int)values.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    if (values[v] == 0) continue;
    if (variable.kind == IlpModel::Kind::Conflict) check.unresolvedPairs.emplace_back(variable.first, variable.second);
    if (variable.kind == IlpModel::Kind::Stitch) check.usedStitches.emplace_back(variable.first, variable.second);
  }
  check.objective = model.objectiveValue(values);
  return check;
}
