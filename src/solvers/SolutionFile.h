#pragma once
// The solution file of the external solver: a header line, then "name value" lines.
#include <cstdio>
#include <string>

#include "model/IlpModel.h"
#include "solvers/Solver.h"

// The values a solution file gives the variables of model; variables it does not name are 0.
// Names of masks and end-cuts the model does not have are warned about and ignored, other
// unknown names ignored. A file that cannot be read, a value that is not an integer, or a file
// without any value ends the run. component only names the model in messages, which go to
// messages.
Solution readSolutionFile(const IlpModel& model, const std::string& path, int component, FILE* messages);
