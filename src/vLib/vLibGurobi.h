#pragma once
// Glue to the external MILP solver: its scripts, one run per model, and the clean-up.
#include <string>

namespace vLib {
extern const std::string inIlpName;   // "problem.lp"
extern const std::string outIlpName;  // "problem.sol"

std::string getInIlpName();
std::string getOutIlpName();
void prepareGurobi();
bool solveGurobi(bool quiet);
void cleanupGurobi();
}  // namespace vLib
