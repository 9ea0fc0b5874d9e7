// A run ended by a signal while the solver works: the solver is stopped, the working
// directory's lock is given up, and the run ends by the signal it got. A run killed outright
// cannot clean up, but its solver still does not outlive it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/RunKerfel.h"

namespace {

const std::string kLayout = std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii";

struct SignalCase {
  const char* name;
  int signalNumber;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class TerminationSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  // The double names itself in solver.pid once it runs (the file appears whole), then sleeps.
  void installSleepingSolver() {
    writeFile(m_bin.file("gurobi.sh"), "#!/bin/sh\necho $$ > solver.pid.new\nmv solver.pid.new solver.pid\nexec sleep 600\n");
    chmod(m_bin.file("gurobi.sh").c_str(), 0755);
  }
  // Waits for the file; false when the run ended first, or when a minute has passed (the run is
  // then killed).
  bool waitForFile(const std::string& file, pid_t run) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      if (fileExists(file)) return true;
      if (waitpid(run, nullptr, WNOHANG) == run) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    return false;
  }
  // Waits up to a minute for the run to end; a run still going then is killed, and false returned.
  bool waitForEnd(pid_t run, int& status) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      if (waitpid(run, &status, WNOHANG) == run) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    return false;
  }
  // Whether the solver double has ended; one still running is killed, so that none outlives the test.
  bool solverEnded() {
    const std::string pidFile = m_dir.file("solver.pid");
    if (processEnded(pidFile)) return true;
    kill(std::atoi(readFile(pidFile).c_str()), SIGKILL);
    return false;
  }

  // Starts a run whose solver sleeps, sends the case's signal once the solver runs, and checks
  // that the solver is gone and the run ended by that very signal.
  void signalWhileSolving() {
    installSleepingSolver();
    const pid_t run = startKerfel({"-inlib", kLayout}, m_dir.path(), m_dir.file("stdout.txt"), m_bin.path());
    ASSERT_GT(run, 0);
    ASSERT_TRUE(waitForFile(m_dir.file("solver.pid"), run)) << "the solver never started:\n"
                                                            << readFile(m_dir.file("stdout.txt"));
    EXPECT_TRUE(fileExists(m_dir.file("kerfel.lock")));

    ASSERT_EQ(kill(run, GetParam().signalNumber), 0);
    int status = 0;
    const bool ended = waitForEnd(run, status);
    EXPECT_TRUE(solverEnded());
    ASSERT_TRUE(ended) << "the run went on after the signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signalNumber);
  }

  TempDir m_dir;
  TempDir m_bin;
};

TEST_P(TerminationSignal, StopsTheSolverAndRemovesTheLock) {
  signalWhileSolving();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fileExists(m_dir.file("kerfel.lock")));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}, SignalCase{"UserSignal", SIGUSR1},
                                           SignalCase{"Alarm", SIGALRM}, SignalCase{"BrokenPipe", SIGPIPE}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// Signals that end kerfel without its handler.
class FatalSignal : public TerminationSignal {};

TEST_P(FatalSignal, LeavesNoSolverRunning) { signalWhileSolving(); }

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         ::testing::Values(SignalCase{"Kill", SIGKILL}, SignalCase{"Quit", SIGQUIT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
