#include "vLib/vLibGurobi.h"

namespace vLib {
const std::string inIlpName = "problem.lp";
const std::string outIlpName = "problem.sol";

std::string getInIlpName() { return inIlpName; }
std::string getOutIlpName() { return outIlpName; }
void prepareGurobi() {}
bool solveGurobi(bool) { return true; }
void cleanupGurobi() {}
}  // namespace vLib
