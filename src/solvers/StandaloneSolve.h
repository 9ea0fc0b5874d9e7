#pragma once
// The parts of the standalone solver command kerfel-milp that are not its command line: the
// files a solver script names, the time limit from the environment, and the check that a model
// read from a file is one the exact solver can start on.
#include <ostream>
#include <string>

#include "model/IlpModel.h"

namespace standalone {

// Seconds a model may take when neither the command line nor the environment says otherwise.
constexpr double kDefaultTimeLimit = 60.0;
constexpr const char* kTimeLimitVariable = "KERFEL_SOLVER_TIMELIMIT";

struct ScriptFiles {
  std::string model;     // of its read("...") call
  std::string solution;  // of its write("...") call
};
// The files of a script such as kerfel's rungrb.grb; throws RunError when it lacks either call.
ScriptFiles scriptFiles(const std::string& scriptText);

// The time limit the environment variable's text gives (null: unset): a finite positive number
// of seconds. Any other text gives the default, with a note to log.
double timeLimitFromEnvironment(const char* text, std::ostream& log);

// The exact solver starts from the model's trivial solution (masks and end-cuts at 0, every
// other variable at the smallest value its rows allow), as every model kerfel writes has one.
// Throws RunError naming the first row it breaks otherwise.
void requireTrivialSolution(const IlpModel& model);

}  // namespace standalone
