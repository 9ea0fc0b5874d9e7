#pragma once
// Glue to the external MILP solver: the lock of the working directory, the solver's scripts,
// one run per model under a watchdog, and the clean-up.
#include <string>

namespace vLib {
extern const std::string inIlpName;   // "problem.lp"
extern const std::string outIlpName;  // "problem.sol"
extern const char* const lockFileName;  // "kerfel.lock"
extern const char* const solverCommand;  // "gurobi.sh"

std::string getInIlpName();
std::string getOutIlpName();

// Claims the working directory for this process: the lock file holds our pid and is removed
// when the process ends, by exit() or by SIGINT, SIGTERM or SIGHUP. A lock left by a process
// that no longer runs is taken over. kHeld: another process holds it (pidOfHolder, 0 if it
// has not written its pid yet); kFailed: the file cannot be created (errno tells why).
enum class LockResult { kLocked, kHeld, kFailed };
LockResult lockWorkingDirectory(int& pidOfHolder);
void unlockWorkingDirectory();

void prepareGurobi();

struct SolverRun {
  enum Outcome { kFinished, kNoModel, kFailed, kTimedOut };
  Outcome outcome = kFinished;
  int exitStatus = 0;  // kFailed: the exit status, or 128 + the signal that ended the solver
};
// Runs the solver on "problem.lp". A run that does not end within timeoutSeconds is stopped
// with its whole process group. quiet keeps the solver's console output off standard output.
SolverRun solveGurobi(bool quiet, int timeoutSeconds);
// Whether an executable named command is found on PATH.
bool isOnPath(const std::string& command);

void cleanupGurobi();
}  // namespace vLib
