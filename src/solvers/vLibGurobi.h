#pragma once
// Glue to the external MILP solver: the lock of the working directory, the solver's scripts,
// one run per model under a watchdog, and the clean-up. The solver's files have fixed names in
// a directory of the run's choosing.
#include <string>

namespace vLib {
extern const std::string inIlpName;   // "problem.lp"
extern const std::string outIlpName;  // "problem.sol"
extern const char* const lockFileName;  // "kerfel.lock"
extern const char* const solverCommand;  // "gurobi.sh"

std::string getInIlpName();
std::string getOutIlpName();
// The path of one of the solver's files in dir.
std::string solverFile(const std::string& dir, const std::string& name);

// Claims the working directory for this process: the lock file holds our pid and is removed
// when the process ends, by exit() or by SIGINT, SIGTERM or SIGHUP. A lock left by a process
// that no longer runs is taken over. kHeld: another process holds it (pidOfHolder, 0 if it
// has not written its pid yet); kFailed: the file cannot be created (errno tells why).
enum class LockResult { kLocked, kHeld, kFailed };
LockResult lockWorkingDirectory(int& pidOfHolder);
void unlockWorkingDirectory();

void prepareGurobi(const std::string& dir);

struct SolverRun {
  enum Outcome { kFinished, kNoModel, kFailed, kTimedOut };
  Outcome outcome = kFinished;
  int exitStatus = 0;  // kFailed: the exit status, or 128 + the signal that ended the solver
};
// Runs the solver on "problem.lp" in dir. A run that does not end within timeoutSeconds is
// stopped with its whole process group. quiet keeps the solver's console output off standard
// output. Several runs may go on at once, from different threads in different directories.
SolverRun solveGurobi(const std::string& dir, bool quiet, int timeoutSeconds);
// Whether an executable named command is found on PATH.
bool isOnPath(const std::string& command);

void cleanupGurobi(const std::string& dir);
}  // namespace vLib
