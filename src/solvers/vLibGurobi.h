#pragma once
// Glue to the external MILP solver: the lock of the working directory, the solver's scripts,
// one run per model under a watchdog, and the clean-up. The solver's files have fixed names in
// a directory of the run's choosing.
#include <string>
#include <vector>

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
// has not written its pid yet); kFailed: the file cannot be created (errno tells why);
// kNotRegular: a link, directory, device or a file with more than one name stands in its place.
enum class LockResult { kLocked, kHeld, kFailed, kNotRegular };
LockResult lockWorkingDirectory(int& pidOfHolder);
void unlockWorkingDirectory();

// Writes the scripts that are absent and makes them executable. A link or anything but a plain
// file in the place of a script, the model or the solution ends the run (RunError).
void prepareGurobi(const std::string& dir);
// Every file a run creates for itself: the lock in the current directory and the solver's
// files in dir.
std::vector<std::string> workingFiles(const std::string& dir);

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

// Removes the solver's files that are plain files; nothing else is touched.
void cleanupGurobi(const std::string& dir);
}  // namespace vLib
