// A run ended by SIGINT, SIGTERM or SIGHUP while the solver works: the solver is stopped, the
// working directory's lock is given up, and the run ends by the signal it got.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
  // Waits for the file; false when the run ended first or a minute has passed.
  bool waitFor(const std::string& file, pid_t run) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      if (fileExists(file)) return true;
      if (waitpid(run, nullptr, WNOHANG) == run) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  TempDir m_dir;
  TempDir m_bin;
};

TEST_P(TerminationSignal, StopsTheSolverAndRemovesTheLock) {
  installSleepingSolver();
  const pid_t run = startKerfel({"-inlib", kLayout}, m_dir.path(), m_dir.file("stdout.txt"), m_bin.path());
  ASSERT_GT(run, 0);
  if (!waitFor(m_dir.file("solver.pid"), run)) {
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    FAIL() << "the solver never started:\n" << readFile(m_dir.file("stdout.txt"));
  }
  EXPECT_TRUE(fileExists(m_dir.file("kerfel.lock")));

  ASSERT_EQ(kill(run, GetParam().signalNumber), 0);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam().signalNumber);
  EXPECT_FALSE(fileExists(m_dir.file("kerfel.lock")));
  EXPECT_TRUE(processEnded(m_dir.file("solver.pid")));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
