#include "solvers/vLibGurobi.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vLib {
const std::string inIlpName = "problem.lp";
const std::string outIlpName = "problem.sol";
const char* const lockFileName = "kerfel.lock";
const char* const solverCommand = "gurobi.sh";

namespace {
const char* const kShellScript = "rungrb.csh";
const char* const kSolverScript = "rungrb.grb";
const char* const kSolverLog = "gurobi.log";
// How long a solver that was asked to stop may take before it is killed.
constexpr int kStopGraceSeconds = 2;

int g_lockFd = -1;                     // open while this process holds the lock
volatile sig_atomic_t g_solverGroup;   // process group of the running solver, 0 when none

// Writes the file only when it cannot be opened for reading; an existing one is used as it is.
void writeIfAbsent(const char* name, const std::string& text) {
  if (std::ifstream(name)) return;
  std::ofstream(name, std::ios::out | std::ios::trunc) << text;
}

void makeExecutable(const char* name) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(name, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ignored);
}

void removeFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove_all(name, ignored);
}

// ---- lock of the working directory ----

// The lock is an flock on the file, which the kernel drops when its holder dies however it
// dies; the pid in the file only names the holder.
int readPid(int fd) {
  char text[32] = {};
  if (pread(fd, text, sizeof text - 1, 0) <= 0) return 0;
  return std::atoi(text);
}

bool isSameFile(int fd, const char* name) {
  struct stat opened {}, named {};
  return fstat(fd, &opened) == 0 && stat(name, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

void writePid(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
  }
}

// On SIGINT, SIGTERM and SIGHUP: stop the solver, give up the lock, then end as the signal
// would have ended the process. Only async-signal-safe calls.
void onTerminationSignal(int signalNumber) {
  if (g_solverGroup > 0) kill(-g_solverGroup, SIGTERM);
  if (g_lockFd >= 0) unlink(lockFileName);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void releaseAtExit() { unlockWorkingDirectory(); }

void installReleaseHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(releaseAtExit);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, onTerminationSignal);
}

// ---- one solver run ----

using Clock = std::chrono::steady_clock;

// Waits for child until deadline; SIGCHLD must be blocked. True when it ended (status set).
bool waitUntil(pid_t child, Clock::time_point deadline, int& status) {
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) {
      status = W_EXITCODE(127, 0);  // cannot happen for our own child; counted as a failure
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const timespec timeout{(time_t)(left / 1000000000), (long)(left % 1000000000)};
    sigtimedwait(&childSignal, nullptr, &timeout);  // woken by the child's end or the time
  }
}

// Ends the solver's whole process group: first asked, then killed.
void stopGroup(pid_t group, int& status) {
  kill(-group, SIGTERM);
  if (!waitUntil(group, Clock::now() + std::chrono::seconds(kStopGraceSeconds), status)) {
    kill(-group, SIGKILL);
    waitpid(group, &status, 0);
  }
}

[[noreturn]] void execShellScript(const sigset_t& signalMask, bool quiet) {
  sigprocmask(SIG_SETMASK, &signalMask, nullptr);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, SIG_DFL);
  setsid();  // a group of its own, so that a stop reaches every process the script starts
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    if (quiet) dup2(devNull, STDOUT_FILENO);
  }
  const std::string path = std::string("./") + kShellScript;
  execl(path.c_str(), path.c_str(), (char*)nullptr);
  _exit(127);
}

}  // namespace

std::string getInIlpName() { return inIlpName; }
std::string getOutIlpName() { return outIlpName; }

LockResult lockWorkingDirectory(int& pidOfHolder) {
  pidOfHolder = 0;
  for (;;) {
    const int fd = open(lockFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return LockResult::kFailed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) pidOfHolder = readPid(fd);
      close(fd);
      errno = error;
      return error == EWOULDBLOCK ? LockResult::kHeld : LockResult::kFailed;
    }
    // The previous holder removes the file before it lets go: the lock then sits on a file
    // that no longer has the name, and the claim starts over.
    if (isSameFile(fd, lockFileName)) {
      writePid(fd);
      g_lockFd = fd;
      installReleaseHandlers();
      return LockResult::kLocked;
    }
    close(fd);
  }
}

void unlockWorkingDirectory() {
  if (g_lockFd < 0) return;
  unlink(lockFileName);
  close(g_lockFd);
  g_lockFd = -1;
}

void prepareGurobi() {
  writeIfAbsent(kShellScript, "#!/bin/csh -f\ngurobi.sh ./rungrb.grb\n");
  writeIfAbsent(kSolverScript, "from gurobipy import *\nm = read(\"" + inIlpName + "\");\nm.optimize();\nm.write(\"" +
                                   outIlpName + "\");\nquit\n");
  makeExecutable(kShellScript);
  makeExecutable(kSolverScript);
}

SolverRun solveGurobi(bool quiet, int timeoutSeconds) {
  SolverRun run;
  if (!std::ifstream(inIlpName)) {
    run.outcome = SolverRun::kNoModel;
    return run;
  }
  // A run that writes no solution must not leave the previous component's answer to be read.
  removeFile(outIlpName);
  std::fflush(stdout);
  std::fflush(stderr);

  sigset_t childSignal, previousMask;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childSignal, &previousMask);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  const pid_t child = fork();
  if (child == 0) execShellScript(previousMask, quiet);

  int status = W_EXITCODE(127, 0);
  if (child > 0) {
    g_solverGroup = child;
    if (!waitUntil(child, deadline, status)) {
      stopGroup(child, status);
      run.outcome = SolverRun::kTimedOut;
    }
    // Whatever the script left running belongs to this run and must not outlive it.
    kill(-child, SIGKILL);
    g_solverGroup = 0;
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);

  if (run.outcome == SolverRun::kTimedOut) return run;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return run;
  run.outcome = SolverRun::kFailed;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool isOnPath(const std::string& command) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string directories = path;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = directories.find(':', start);
    std::string directory = directories.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (directory.empty()) directory = ".";
    if (access((directory + "/" + command).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

void cleanupGurobi() {
  removeFile(kShellScript);
  removeFile(kSolverScript);
  removeFile(kSolverLog);
  removeFile(inIlpName);
  removeFile(outIlpName);
}
}  // namespace vLib
