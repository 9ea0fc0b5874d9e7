// kerfel-milp: solves one component's model, an LP file as kerfel writes it, with kerfel's exact
// solver (an annealed incumbent, then branch and cut) and writes the solution file kerfel reads.
//
//   kerfel-milp [-timelimit SECONDS] MODEL SOLUTION
//   kerfel-milp [-timelimit SECONDS] SCRIPT
//
// The second form is the solver command's ("gurobi.sh SCRIPT"): the model and the solution are
// the files of SCRIPT's read("...") and write("...") calls, and the log is appended to gurobi.log
// in the working directory (the first form logs to standard output). Without -timelimit the limit
// is KERFEL_SOLVER_TIMELIMIT seconds, or 60; it counts from the start. Exit status 0: solution
// written; 1: the model has no solution the solver can start from; 2: wrong arguments, a file
// that cannot be read or written, or a model outside the LP subset kerfel writes. Errors go to
// standard error, and no solution is written then.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "geometry/vLibCheck.h"
#include "model/LpReader.h"
#include "run/RunError.h"
#include "solvers/ExactSolver.h"
#include "solvers/SolutionFile.h"
#include "solvers/StandaloneSolve.h"

namespace {

constexpr const char* kLogName = "gurobi.log";
constexpr int kNoSolution = 1;
constexpr int kBadInput = 2;
constexpr unsigned long kSeed = 1;  // kerfel's default seed of the in-process solvers

// The one error that is not about the input's form: the model has no solution to start from.
struct NoStartingSolution : RunError {
  using RunError::RunError;
};

struct Arguments {
  double timeLimit = 0.0;  // 0: from the environment
  std::string script;      // empty in the MODEL SOLUTION form
  std::string model;
  std::string solution;
};

bool parsePositiveSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(seconds) && seconds > 0;
}

bool parseArguments(int argc, char** argv, Arguments& arguments) {
  int at = 1;
  if (at + 1 < argc && std::string(argv[at]) == "-timelimit") {
    if (!parsePositiveSeconds(argv[at + 1], arguments.timeLimit)) return false;
    at += 2;
  }
  const int rest = argc - at;
  if (rest == 1) arguments.script = argv[at];
  if (rest == 2) {
    arguments.model = argv[at];
    arguments.solution = argv[at + 1];
  }
  return rest == 1 || rest == 2;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw RunError("cannot read " + path);
  return text.str();
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

IlpModel readModel(const std::string& path) {
  try {
    return readLpFile(path);
  } catch (const LpSyntaxError& error) {
    throw RunError(path + ": " + error.what());
  }
}

int solve(const Arguments& arguments, std::ostream& log) {
  const auto start = std::chrono::steady_clock::now();
  const double timeLimit = arguments.timeLimit > 0 ? arguments.timeLimit
                                                   : standalone::timeLimitFromEnvironment(
                                                         std::getenv(standalone::kTimeLimitVariable), log);
  const ilpsearch::Clock::time_point deadline = ilpsearch::deadlineAfter(timeLimit);
  const IlpModel model = readModel(arguments.model);
  log << "model " << arguments.model << ": " << model.variables.size() << " variables, " << model.rows.size()
      << " rows\n";
  try {
    standalone::requireTrivialSolution(model);
  } catch (const RunError& error) {
    throw NoStartingSolution(arguments.model + ": " + error.what());
  }
  const ilpsearch::Result result = exact::solveFromAnnealing(model, kSeed, deadline);
  vCheck(result.values.size() == model.variables.size() && model.firstViolatedRow(result.values) < 0, "kerfel-milp");
  const std::string header = exact::solutionHeader(result);
  writeSolutionFile(model, result.values, header, arguments.solution);
  log << "exact: " << header.substr(2) << "; " << seconds(start) << " s\n";
  return 0;
}

int run(Arguments arguments) {
  if (arguments.script.empty()) return solve(arguments, std::cout);
  std::ofstream log(kLogName, std::ios::app);
  try {
    const standalone::ScriptFiles files = standalone::scriptFiles(readText(arguments.script));
    arguments.model = files.model;
    arguments.solution = files.solution;
    return solve(arguments, log);
  } catch (const RunError& error) {
    log << "error: " << error.what() << "\n";
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parseArguments(argc, argv, arguments)) {
    std::cerr << "usage: kerfel-milp [-timelimit SECONDS] MODEL SOLUTION\n"
                 "       kerfel-milp [-timelimit SECONDS] SCRIPT\n";
    return kBadInput;
  }
  try {
    return run(arguments);
  } catch (const NoStartingSolution& error) {
    std::cerr << "kerfel-milp: " << error.what() << "\n";
    return kNoSolution;
  } catch (const RunError& error) {
    std::cerr << "kerfel-milp: " << error.what() << "\n";
    return kBadInput;
  }
}
