#pragma once
// The solution file of the external solver: a header line, then "name value" lines.
#include <cstdio>
#include <string>
#include <vector>

#include "model/IlpModel.h"
#include "solvers/Solver.h"

// The values a solution file gives the variables of model, and which variables it names; the
// ones it does not name are 0 and not given. Names of masks and end-cuts the model does not
// have are warned about and ignored, other unknown names ignored. A file that cannot be read or
// a value that is not an integer ends the run; whether every variable has a value is for the
// reader of the solution to judge. component only names the model in messages, which go to
// messages.
Solution readSolutionFile(const IlpModel& model, const std::string& path, int component, FILE* messages);

// Writes a solution file as the solver does: the header line, then "name value" per variable
// in model order. The text goes to a temporary file beside path that is then renamed, so that
// no reader ever sees half a solution. Throws RunError when it cannot be written.
void writeSolutionFile(const IlpModel& model, const std::vector<int>& values, const std::string& header,
                       const std::string& path);
