#include "run/Kerfel_Orvane13.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run/global.h"
#include "run/messages.h"
#include "solvers/vLibGurobi.h"

namespace {

// Solvers write integral values in floating point ("0.9999999999999999", "1e-10", "-0").
constexpr double kIntegralityTolerance = 1e-5;

// The integer a solution value stands for: the whole token must be a finite number in int
// range lying within the tolerance of an integer.
bool parseIntegralValue(const std::string& token, int& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(token.c_str(), &end);
  if (*end != '\0' || !std::isfinite(number)) return false;
  const double nearest = std::round(number);
  if (std::fabs(number - nearest) > kIntegralityTolerance || std::fabs(nearest) > INT_MAX) return false;
  value = (int)nearest;
  return true;
}

// The index in a variable name "<prefix><digits>" when it is below count; -1 otherwise.
int variableIndex(const std::string& name, const char* prefix, int count) {
  const std::string head(prefix);
  if (name.compare(0, head.size(), head) != 0 || name.size() == head.size()) return -1;
  long index = 0;
  for (std::size_t p = head.size(); p < name.size(); ++p) {
    if (name[p] < '0' || name[p] > '9') return -1;
    index = index * 10 + (name[p] - '0');
    if (index >= count) return -1;
  }
  return (int)index;
}

[[noreturn]] void failOnValue(int lineNo, const std::string& name, const std::string& value) {
  std::printf(msg::kBadSolutionValue, vLib::outIlpName.c_str(), lineNo, name.c_str(), value.c_str());
  std::exit(1);
}

}  // namespace

void Kerfel_Orvane13::parseIlpSolution(int component) {
  std::ifstream in(vLib::outIlpName);
  if (!in) {
    std::printf(msg::kCannotOpenSolution, vLib::outIlpName.c_str());
    std::exit(1);
  }
  DGraph& nodes = m_DGs[component];
  static const std::vector<Endcut*> kNoCuts;
  const std::vector<Endcut*>& cuts = component < (int)m_endCuts.size() ? m_endCuts[component] : kNoCuts;

  std::string line;
  std::getline(in, line);  // the solver's header comment, whatever its length
  SolverFigures figures;
  figures.read = true;
  bool anyValue = false;
  figures.header = line;
  for (int lineNo = 2; std::getline(in, line); ++lineNo) {
    std::istringstream fields(line);
    std::string name, valueText;
    if (!(fields >> name) || name[0] == '#') continue;  // blank lines and further comments
    fields >> valueText;
    int value = 0;
    if (!parseIntegralValue(valueText, value)) failOnValue(lineNo, name, valueText);
    anyValue = true;

    // c_ and s_ only count towards the figures of the result files; g_ carries nothing.
    if (value >= 1 && name.compare(0, 2, "c_") == 0) ++figures.unresolved;
    if (value >= 1 && name.compare(0, 2, "s_") == 0) ++figures.stitches;
    if (name[0] != 'e' && name[0] != 'x') continue;
    const bool isCut = name[0] == 'e';
    const int index = isCut ? variableIndex(name, "e_", (int)cuts.size()) : variableIndex(name, "x_", (int)nodes.size());
    if (index < 0) {
      std::printf(msg::kSolutionIndexOutOfRange, vLib::outIlpName.c_str(), lineNo, name.c_str(), component);
    } else if (isCut) {
      // A zero leaves the flag alone: a pre-selected candidate stays placed.
      if (value >= 1) cuts[index]->setUse(true);
    } else {
      nodes[index]->setMultiColorFinal(value);
    }
  }

  // Every model has x_ variables: a file without any value is not a solution of it.
  if (!anyValue) {
    std::printf(msg::kNoSolutionValues, vLib::outIlpName.c_str());
    std::exit(1);
  }
  if (component < (int)m_solverFigures.size()) m_solverFigures[component] = figures;

  // Nodes the solution did not mention, or gave an impossible colour, take colour 0.
  for (mySuperShape* node : nodes) {
    if (node->getMultiColor() < 0 || node->getMultiColor() > NUM_COLORS) node->setMultiColorFinal(0);
  }
}
