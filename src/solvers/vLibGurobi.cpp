#include "solvers/vLibGurobi.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <ostream>

#include "run/WorkingFiles.h"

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
// Longest single wait for a solver's end before it is asked again.
constexpr long long kLongestWaitNanoseconds = 50000000;

// Read by the signal handler: lock-free atomics, which are safe to read there.
std::atomic<int> g_lockFd{-1};  // open while this process holds the lock
// Process groups of the running solvers, 0 in a free slot.
constexpr int kMostSolverRuns = 64;
std::atomic<pid_t> g_solverGroups[kMostSolverRuns];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the solver groups");

// Notes a running solver's group, so that a termination signal stops it too.
void registerSolverGroup(pid_t group) {
  for (std::atomic<pid_t>& slot : g_solverGroups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, group)) return;
  }
}

void unregisterSolverGroup(pid_t group) {
  for (std::atomic<pid_t>& slot : g_solverGroups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

// A script already in place is used as it is, made executable; an absent one is written.
// Neither is reached through a link.
void provideScript(const std::string& name, const std::string& text) {
  requireRegularOrAbsent(name);
  const mode_t executable = S_IXUSR | S_IXGRP | S_IXOTH;
  const int existing = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (existing >= 0) {
    struct stat st {};
    const bool regular = fstat(existing, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) fchmod(existing, st.st_mode | executable);
    close(existing);
    if (!regular) refuseWorkingFile(name);
    return;
  }
  FdOutputBuffer file(createWorkingFile(name, 0644 | executable), text.size());
  std::ostream(&file) << text;
  file.close();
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

bool isPlainFileOfItsOwn(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1;  // 0: its holder has just removed it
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
  for (const std::atomic<pid_t>& slot : g_solverGroups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, SIGTERM);
  }
  if (g_lockFd.load() >= 0) unlink(lockFileName);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void releaseAtExit() { unlockWorkingDirectory(); }

void installReleaseHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    std::atexit(releaseAtExit);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, onTerminationSignal);
  });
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
    // Woken by a child's end or the time. Another thread's solver may take the signal meant for
    // ours, so the wait is short and the child is asked again.
    const long long slice = std::min<long long>(left, kLongestWaitNanoseconds);
    const timespec timeout{(time_t)(slice / 1000000000), (long)(slice % 1000000000)};
    sigtimedwait(&childSignal, nullptr, &timeout);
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

[[noreturn]] void execShellScript(const std::string& dir, const sigset_t& signalMask, bool quiet) {
  pthread_sigmask(SIG_SETMASK, &signalMask, nullptr);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, SIG_DFL);
  setsid();  // a group of its own, so that a stop reaches every process the script starts
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    if (quiet) dup2(devNull, STDOUT_FILENO);
  }
  const std::string path = std::string("./") + kShellScript;
  if (chdir(dir.c_str()) == 0) execl(path.c_str(), path.c_str(), (char*)nullptr);
  _exit(127);
}

}  // namespace

std::string getInIlpName() { return inIlpName; }
std::string getOutIlpName() { return outIlpName; }

std::string solverFile(const std::string& dir, const std::string& name) { return dir + "/" + name; }

LockResult lockWorkingDirectory(int& pidOfHolder) {
  pidOfHolder = 0;
  for (;;) {
    // Never through a link, and never a file with other names: its content is replaced.
    const int fd = open(lockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ELOOP || errno == EISDIR ? LockResult::kNotRegular : LockResult::kFailed;
    if (!isPlainFileOfItsOwn(fd)) {
      close(fd);
      return LockResult::kNotRegular;
    }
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
      g_lockFd.store(fd);
      installReleaseHandlers();
      return LockResult::kLocked;
    }
    close(fd);
  }
}

void unlockWorkingDirectory() {
  const int fd = g_lockFd.exchange(-1);
  if (fd < 0) return;
  unlink(lockFileName);
  close(fd);
}

void prepareGurobi(const std::string& dir) {
  const std::string shellScript = solverFile(dir, kShellScript), solverScript = solverFile(dir, kSolverScript);
  // The model and the solution are refused before any work, not only when they are made.
  requireRegularOrAbsent(solverFile(dir, inIlpName));
  requireRegularOrAbsent(solverFile(dir, outIlpName));
  provideScript(shellScript, "#!/bin/csh -f\ngurobi.sh ./rungrb.grb\n");
  provideScript(solverScript, "from gurobipy import *\nm = read(\"" + inIlpName + "\");\nm.optimize();\nm.write(\"" +
                                  outIlpName + "\");\nquit\n");
}

SolverRun solveGurobi(const std::string& dir, bool quiet, int timeoutSeconds) {
  SolverRun run;
  if (!std::ifstream(solverFile(dir, inIlpName))) {
    run.outcome = SolverRun::kNoModel;
    return run;
  }
  // A run that writes no solution must not leave the previous component's answer to be read.
  removeWorkingFile(solverFile(dir, outIlpName));
  std::fflush(stdout);
  std::fflush(stderr);

  sigset_t childSignal, previousMask;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &childSignal, &previousMask);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  const pid_t child = fork();
  if (child == 0) execShellScript(dir, previousMask, quiet);

  int status = W_EXITCODE(127, 0);
  if (child > 0) {
    registerSolverGroup(child);
    if (!waitUntil(child, deadline, status)) {
      stopGroup(child, status);
      run.outcome = SolverRun::kTimedOut;
    }
    // Whatever the script left running belongs to this run and must not outlive it.
    kill(-child, SIGKILL);
    unregisterSolverGroup(child);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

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

std::vector<std::string> workingFiles(const std::string& dir) {
  std::vector<std::string> files = {lockFileName};
  for (const std::string name : {kShellScript, kSolverScript, kSolverLog, inIlpName.c_str(), outIlpName.c_str()})
    files.push_back(solverFile(dir, name));
  return files;
}

void cleanupGurobi(const std::string& dir) {
  for (const std::string name : {kShellScript, kSolverScript, kSolverLog, inIlpName.c_str(), outIlpName.c_str()})
    removeIfRegular(solverFile(dir, name));
}
}  // namespace vLib
