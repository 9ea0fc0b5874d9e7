#include "solvers/SolutionFile.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/InputExcerpt.h"
#include "run/RunError.h"
#include "run/messages.h"
#include "solvers/vLibGurobi.h"

namespace {

// The solver's header line goes into the report; a longer one is cut there.
constexpr size_t kMaxHeaderLength = 1000;

// The first line, at most kMaxHeaderLength bytes of it kept ("..." marks a cut one), the rest
// passed over without being held.
std::string readHeaderLine(std::istream& in) {
  std::string header;
  bool cut = false;
  for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get()) {
    if (header.size() < kMaxHeaderLength) header.push_back((char)c);
    else cut = true;
  }
  in.clear(in.rdstate() & ~std::ios::failbit);
  return cut ? header + "..." : header;
}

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

// Where the names of a model's variables lead: masks and end-cuts by their number, the other
// variables by their whole name.
class VariableNames {
 public:
  explicit VariableNames(const IlpModel& model) {
    for (int v = 0; v < (int)model.variables.size(); ++v) {
      const IlpModel::Variable& variable = model.variables[v];
      if (variable.kind == IlpModel::Kind::Node) placeAt(m_nodes, variable.first, v);
      else if (variable.kind == IlpModel::Kind::Cut) placeAt(m_cuts, variable.first, v);
      else m_others.emplace(model.name(v), v);
    }
  }
  bool namesMaskOrCut(const std::string& name) const { return name[0] == 'x' || name[0] == 'e'; }
  // The variable of a mask or end-cut name, or -1 when the model has none of that number.
  int maskOrCut(const std::string& name) const {
    const bool isCut = name[0] == 'e';
    const std::vector<int>& numbered = isCut ? m_cuts : m_nodes;
    const int index = variableIndex(name, isCut ? "e_" : "x_", (int)numbered.size());
    return index < 0 ? -1 : numbered[index];
  }
  int other(const std::string& name) const {
    const auto found = m_others.find(name);
    return found == m_others.end() ? -1 : found->second;
  }

 private:
  static void placeAt(std::vector<int>& numbered, int index, int variable) {
    if ((int)numbered.size() <= index) numbered.resize(index + 1, -1);
    numbered[index] = variable;
  }
  std::vector<int> m_nodes, m_cuts;
  std::unordered_map<std::string, int> m_others;
};

}  // namespace

Solution readSolutionFile(const IlpModel& model, const std::string& path, int component, FILE* messages) {
  std::ifstream in(path);
  if (!in) throw runError(msg::kCannotOpenSolution, vLib::outIlpName.c_str());
  const VariableNames names(model);
  Solution solution;
  solution.values.assign(model.variables.size(), 0);
  solution.given.assign(model.variables.size(), false);
  solution.header = readHeaderLine(in);
  std::string line;
  for (int lineNo = 2; std::getline(in, line); ++lineNo) {
    std::istringstream fields(line);
    std::string name, valueText;
    if (!(fields >> name) || name[0] == '#') continue;  // blank lines and further comments
    fields >> valueText;
    int value = 0;
    if (!parseIntegralValue(valueText, value))
      throw runError(msg::kBadSolutionValue, vLib::outIlpName.c_str(), lineNo, inputExcerpt(name).c_str(),
                     inputExcerpt(valueText).c_str());
    const int variable = names.namesMaskOrCut(name) ? names.maskOrCut(name) : names.other(name);
    if (variable >= 0) {
      solution.values[variable] = value;
      solution.given[variable] = true;
    } else if (names.namesMaskOrCut(name)) {
      std::fprintf(messages, msg::kSolutionIndexOutOfRange, vLib::outIlpName.c_str(), lineNo, inputExcerpt(name).c_str(),
                   component);
    }
  }
  return solution;
}

void writeSolutionFile(const IlpModel& model, const std::vector<int>& values, const std::string& header,
                       const std::string& path) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary);
    out << header << '\n';
    for (int v = 0; v < (int)model.variables.size(); ++v) out << model.name(v) << ' ' << values[v] << '\n';
    out.flush();
    if (!out) throw RunError("cannot write the solution file " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw RunError("cannot write the solution file " + path);
  }
}
