// Feeds arbitrary bytes as a model file to the LP reader. A model it accepts writes a text that
// reads back to the same text; a small one that has the trivial solution goes through the exact
// solver as kerfel-milp runs it, whose solution must satisfy every row.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/LpReader.h"
#include "run/RunError.h"
#include "solvers/ExactSolver.h"
#include "solvers/StandaloneSolve.h"

namespace {
// Larger models are read and written only: their solve would slow the fuzzer down.
constexpr std::size_t kMostSolvedVariables = 40;
constexpr double kSolveSeconds = 1.0;

std::string lpText(const IlpModel& model) {
  std::ostringstream out;
  model.writeLp(out);
  return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IlpModel model;
  try {
    model = readLp(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const RunError&) {
    return 0;
  }
  const std::string text = lpText(model);
  if (lpText(readLp(text)) != text) std::abort();
  if (model.variables.size() > kMostSolvedVariables) return 0;
  try {
    standalone::requireTrivialSolution(model);
  } catch (const RunError&) {
    return 0;
  }
  const ilpsearch::Result result = exact::solveFromAnnealing(model, 1, ilpsearch::deadlineAfter(kSolveSeconds));
  if (result.values.size() != model.variables.size() || model.firstViolatedRow(result.values) >= 0) std::abort();
  return 0;
}
