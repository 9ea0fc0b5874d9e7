#include "solvers/vLibGurobi.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <ostream>

#include "run/MemoryLimit.h"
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
// How much longer the supervisor of a stopped solver may take to end it before kerfel kills
// the solver's process group itself.
constexpr int kSupervisorSlackSeconds = 2;
// Signals whose default action ends kerfel: each stops the solver and gives up the lock first.
// SIGPIPE is among them rather than ignored: a run whose output nobody reads any more ends as
// the convention of pipelines has it, only cleanly.
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE};
// Signals the supervisor waits for: its script's end and the requests to stop.
constexpr int kSupervisorSignals[] = {SIGCHLD, SIGTERM, SIGINT, SIGHUP};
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

// On a termination signal: stop the solver, give up the lock, then end as the signal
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
    for (int signalNumber : kTerminationSignals) signal(signalNumber, onTerminationSignal);
  });
}

// ---- one solver run ----

using Clock = std::chrono::steady_clock;

sigset_t signalSet(std::initializer_list<int> signalNumbers) {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : signalNumbers) sigaddset(&set, signalNumber);
  return set;
}

// Waits for child until deadline; SIGCHLD must be blocked. True when it ended (status set).
bool waitUntil(pid_t child, Clock::time_point deadline, int& status) {
  const sigset_t childSignal = signalSet({SIGCHLD});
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

// Asks the supervisor to stop its solver and waits; kills the solver's process group when the
// supervisor does not end in time.
void stopSolver(pid_t supervisor, int& status) {
  kill(supervisor, SIGTERM);
  const auto patience = std::chrono::seconds(kStopGraceSeconds + kSupervisorSlackSeconds);
  if (!waitUntil(supervisor, Clock::now() + patience, status)) {
    kill(-supervisor, SIGKILL);
    waitpid(supervisor, &status, 0);
  }
}

// ---- the supervisor: the forked child, which outlives neither kerfel nor its solver ----
// Everything here runs between fork and exit in a copy of a process that may have threads:
// only async-signal-safe calls, no allocation.

long long monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The kernel's list of the supervisor's children: "/proc/self/task/<pid>/children".
void childrenListPath(char (&path)[64]) {
  const char prefix[] = "/proc/self/task/", suffix[] = "/children";
  char digits[24];
  int count = 0;
  for (long pid = getpid(); pid > 0; pid /= 10) digits[count++] = char('0' + pid % 10);
  int length = 0;
  for (const char* c = prefix; *c != 0; ++c) path[length++] = *c;
  while (count > 0) path[length++] = digits[--count];
  for (const char* c = suffix; *c != 0; ++c) path[length++] = *c;
  path[length] = 0;
}

// Sends signalNumber to every child of the supervisor. False when the kernel does not list them.
bool signalChildren(int signalNumber) {
  char path[64];
  childrenListPath(path);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  pid_t pid = 0;
  ssize_t length;
  while ((length = read(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < length; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        pid = pid * 10 + (buffer[i] - '0');
      } else if (pid > 0) {
        kill(pid, signalNumber);
        pid = 0;
      }
    }
  }
  if (pid > 0) kill(pid, signalNumber);
  close(fd);
  return true;
}

// Kills and reaps every descendant. As the subreaper the supervisor inherits the orphans of
// each one killed, so killing its children until none is left ends them all, also those that
// made sessions of their own. Without the kernel's list of children the process group is left
// to kerfel.
void killDescendants(pid_t script, int& scriptStatus) {
  for (;;) {
    if (!signalChildren(SIGKILL)) return;
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == script) scriptStatus = status;
    if (ended < 0 && errno != EINTR) return;  // ECHILD: none left
  }
}

// Reaps the children that have ended; true when the script is among them.
bool reapEnded(pid_t script, int& scriptStatus) {
  bool scriptEnded = false;
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
    if (ended == script) {
      scriptStatus = status;
      scriptEnded = true;
    }
  }
  return scriptEnded;
}

// Asks every process of the run to end and gives the script the grace time to do so.
void askToStop(pid_t script, int& scriptStatus) {
  kill(0, SIGTERM);  // the session's own group; the supervisor has it blocked
  signalChildren(SIGTERM);
  const sigset_t childSignal = signalSet({SIGCHLD});
  const long long deadline = monotonicNanoseconds() + kStopGraceSeconds * 1000000000LL;
  while (!reapEnded(script, scriptStatus)) {
    const long long left = deadline - monotonicNanoseconds();
    if (left <= 0) return;
    const timespec timeout{(time_t)(left / 1000000000), (long)(left % 1000000000)};
    sigtimedwait(&childSignal, nullptr, &timeout);
  }
}

// Waits for the script's end or a request to stop (from kerfel, or the death signal).
void superviseScript(pid_t script, const sigset_t& watched, int& scriptStatus) {
  for (;;) {
    const int signalNumber = sigwaitinfo(&watched, nullptr);
    if (signalNumber == SIGCHLD && reapEnded(script, scriptStatus)) return;
    if (signalNumber > 0 && signalNumber != SIGCHLD) {
      askToStop(script, scriptStatus);
      return;
    }
  }
}

// Ends the supervisor as the script ended, so that kerfel sees the script's status.
[[noreturn]] void endAs(int status) {
  if (WIFSIGNALED(status)) {
    const int signalNumber = WTERMSIG(status);
    signal(signalNumber, SIG_DFL);
    const sigset_t ending = signalSet({signalNumber});
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    kill(getpid(), signalNumber);
    _exit(128 + signalNumber);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

[[noreturn]] void execShellScript(const char* dir, const char* script, const sigset_t& signalMask, bool quiet) {
  pthread_sigmask(SIG_SETMASK, &signalMask, nullptr);
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    if (quiet) dup2(devNull, STDOUT_FILENO);
  }
  // The solver is a program of its own: the run's memory limit is not its limit.
  restoreMemoryLimit();
  if (chdir(dir) == 0) execl(script, script, (char*)nullptr);
  _exit(127);
}

// The forked child: leads a session of its own, adopts every orphan among the script's
// descendants, starts the script, and ends every process of the run when the script ends, when
// kerfel asks it to stop or when kerfel dies.
[[noreturn]] void superviseSolver(pid_t kerfel, const char* dir, const char* script, const sigset_t& scriptMask,
                                  bool quiet) {
  for (int signalNumber : kTerminationSignals) signal(signalNumber, SIG_DFL);
  const int lockFd = g_lockFd.load();
  if (lockFd >= 0) close(lockFd);  // the lock is kerfel's and ends with it
  setsid();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t watched;
  sigemptyset(&watched);
  for (int signalNumber : kSupervisorSignals) sigaddset(&watched, signalNumber);
  pthread_sigmask(SIG_SETMASK, &watched, nullptr);
  // The death signal follows the forking thread; a kerfel that died before it was set is
  // noticed by the changed parent.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != kerfel) _exit(127);
  int scriptStatus = W_EXITCODE(127, 0);
  const pid_t child = fork();
  if (child == 0) execShellScript(dir, script, scriptMask, quiet);
  if (child > 0) superviseScript(child, watched, scriptStatus);
  killDescendants(child, scriptStatus);
  endAs(scriptStatus);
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

  // The termination signals wait until the solver's group is registered, so that their handler
  // finds it; SIGCHLD stays blocked for waitUntil.
  sigset_t aroundFork = signalSet({SIGCHLD}), previousMask;
  for (int signalNumber : kTerminationSignals) sigaddset(&aroundFork, signalNumber);
  pthread_sigmask(SIG_BLOCK, &aroundFork, &previousMask);
  const std::string script = std::string("./") + kShellScript;
  const pid_t kerfel = getpid();
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  const pid_t child = fork();
  if (child == 0) superviseSolver(kerfel, dir.c_str(), script.c_str(), previousMask, quiet);
  if (child > 0) registerSolverGroup(child);
  sigset_t whileWaiting = previousMask;
  sigaddset(&whileWaiting, SIGCHLD);
  pthread_sigmask(SIG_SETMASK, &whileWaiting, nullptr);

  int status = W_EXITCODE(127, 0);
  if (child > 0) {
    if (!waitUntil(child, deadline, status)) {
      stopSolver(child, status);
      run.outcome = SolverRun::kTimedOut;
    }
    // The supervisor has ended its solver; where the kernel does not list its children, the
    // solver's process group is what is left to end.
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
