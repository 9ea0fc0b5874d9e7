/*
 * Supports the standalone solver command. It takes the model and solution paths from a script's
 * read("...") and write("...") calls, reads a time limit from environment text with a fallback to
 * the default, and checks that a model's trivial starting point breaks none of its rows.
 */
#include "solvers/StandaloneSolve.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

#include "run/RunError.h"

namespace standalone {

ScriptFiles scriptFiles(const std::string& scriptText) {
  // Either quote style is accepted, and the first match in the script wins. For example,
  // read('in.lp') gives in.lp.
  static const std::regex read(R"re(read\(\s*["']([^"']*)["']\s*\))re");
  static const std::regex write(R"re(write\(\s*["']([^"']*)["']\s*\))re");
  std::smatch model, solution;
  if (!std::regex_search(scriptText, model, read) || !std::regex_search(scriptText, solution, write))
    throw RunError("the script names no model (read) or no solution (write)");
  return {model[1], solution[1]};
}

double timeLimitFromEnvironment(const char* text, std::ostream& log) {
  if (text == nullptr) return kDefaultTimeLimit;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // end != text rejects empty text. The *end check rejects trailing text such as "30s". Values
  // like "0", "-5" or "inf" also fall back to the default.
  if (end != text && *end == '\0' && std::isfinite(seconds) && seconds > 0) return seconds;
  log << kTimeLimitVariable << "=\"" << text << "\" is not a positive number of seconds; using " << kDefaultTimeLimit
      << "\n";
  return kDefaultTimeLimit;
}

void requireTrivialSolution(const IlpModel& model) {
  std::vector<int> values(model.variables.size(), 0);
  model.completeAuxiliaries(values);
  const int row = model.firstViolatedRow(values);
  if (row >= 0)
    throw RunError("row " + std::to_string(row + 1) + " (" + model.rowText(row) +
                   ") does not hold with every mask and end-cut at 0; the exact solver starts from there");
}

}  // namespace standalone
