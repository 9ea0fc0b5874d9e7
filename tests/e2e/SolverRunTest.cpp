// The run as a user sees it when the solver misbehaves or the working directory is not the
// run's own: one "ERROR| " line, exit status 1, no result, and no lock left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/RunKerfel.h"

namespace {

const std::string kLayout = std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii";
// A solution of the model's binaries, each at 0, except those named in skip (an awk regular
// expression matched against the whole name), which it leaves out.
std::string writesSolutionWithout(const std::string& skip) {
  return "{ echo '# objective 0'; awk '/^Binaries/ { b = 1; next } /^End/ { b = 0 } b && $1 !~ /^(" + skip +
         ")$/ { print $1, 0 }' problem.lp; } > problem.sol\n";
}
// A solution the reader accepts: every binary of the model at 0.
const std::string kWritesSolution = writesSolutionWithout("");

std::vector<std::string> errorLines(const std::string& output) {
  std::vector<std::string> errors;
  for (const std::string& line : splitLines(output)) {
    if (line.rfind("ERROR| ", 0) == 0) errors.push_back(line);
  }
  return errors;
}

// A working directory with a test double of the solver, "bin/gurobi.sh", running commands.
class SolverRun : public ::testing::Test {
 protected:
  void installSolver(const std::string& commands) {
    writeFile(m_bin.file("gurobi.sh"), "#!/bin/sh\n" + commands);
    chmod(m_bin.file("gurobi.sh").c_str(), 0755);
  }
  RunResult run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-inlib", kLayout};
    args.insert(args.end(), extra.begin(), extra.end());
    return runKerfel(args, m_dir.path(), m_bin.path());
  }
  // One error line containing expected, status 1, no colouring finished, no lock left.
  void expectFailure(const RunResult& result, const std::string& expected) {
    const std::vector<std::string> errors = errorLines(result.output);
    ASSERT_EQ(errors.size(), 1u) << result.output;
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output.find("runtime of color assignment"), std::string::npos);
    EXPECT_FALSE(fileExists(m_dir.file("kerfel.lock")));
  }

  TempDir m_dir;
  TempDir m_bin;
};

TEST_F(SolverRun, WorkingSolverDoubleCompletesTheRun) {
  installSolver(kWritesSolution);
  const RunResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(errorLines(result.output).empty());
  EXPECT_FALSE(fileExists(m_dir.file("kerfel.lock")));
}

struct FailingSolver {
  const char* name;
  std::string commands;
  std::string error;
};

class FailingSolverRun : public SolverRun, public ::testing::WithParamInterface<FailingSolver> {};

TEST_P(FailingSolverRun, EndsWithOneErrorAndNoResult) {
  installSolver(GetParam().commands);
  expectFailure(run({"-report", m_dir.file("report.json")}), GetParam().error);
  EXPECT_FALSE(fileExists(m_dir.file("report.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingSolverRun,
    ::testing::Values(
        FailingSolver{"ExitsNonZero", "echo chatter\n" + kWritesSolution + "exit 2\n",
                      "solver run failed with exit status 2"},
        FailingSolver{"WritesNoSolution", "exit 0\n", "cannot open ILP solution file problem.sol"},
        FailingSolver{"WritesGarbage", "printf '\\001\\002 header\\nmask zero\\n' > problem.sol\n",
                      "problem.sol line 2: mask has no integer value"},
        FailingSolver{"WritesOnlyAHeader", "echo '# objective 0' > problem.sol\n",
                      "the solver gave no value to x_0 in component 0"},
        FailingSolver{"WritesAnEmptyFile", ": > problem.sol\n", "the solver gave no value to x_0 in component 0"},
        FailingSolver{"NamesNoVariableOfTheModel", "printf '# objective 0\\nmask_0 0\\nx_99999 0\\n' > problem.sol\n",
                      "the solver gave no value to x_0 in component 0"},
        FailingSolver{"LeavesOutTwoMasks", writesSolutionWithout("x_1|x_2"),
                      "the solver gave no value to x_1 in component 0 (2 masks and end-cuts without a value)"}),
    [](const ::testing::TestParamInfo<FailingSolver>& info) { return info.param.name; });

struct HangingSolver {
  const char* name;
  std::string commands;
};

class HangingSolverRun : public SolverRun, public ::testing::WithParamInterface<HangingSolver> {};

TEST_P(HangingSolverRun, IsStoppedWithEveryProcessItStarted) {
  installSolver(GetParam().commands);
  expectFailure(run({"-solvertimeout", "1"}), "solver run did not finish within 1 seconds");
  const std::string pidFile = m_dir.file("solver.pid");
  const bool ended = processEnded(pidFile);
  EXPECT_TRUE(ended);
  if (!ended) kill(std::atoi(readFile(pidFile).c_str()), SIGKILL);  // none outlives the test
}

// The sleep runs in a child of the double's shell, which a stop must reach as well, also when
// that child has left the double's session.
INSTANTIATE_TEST_SUITE_P(Cases, HangingSolverRun,
                         ::testing::Values(HangingSolver{"Sleeps", "sleep 600 &\necho $! > solver.pid\nwait\n"},
                                           HangingSolver{"IgnoresTheStopRequest",
                                                         "trap '' TERM\nsleep 600 &\necho $! > solver.pid\nwait\n"},
                                           HangingSolver{"LeavesItsSession",
                                                         "setsid sh -c 'echo $$ > solver.pid.new; mv solver.pid.new "
                                                         "solver.pid; exec sleep 600' &\nsleep 600\n"}),
                         [](const ::testing::TestParamInfo<HangingSolver>& info) { return info.param.name; });

// The only wire is a triangle, which has no boxes: with -simlg 1 its component keeps it, and
// the model of that component has no variables, so a solution without values solves it.
TEST_F(SolverRun, ModelWithoutVariablesIsSolvedByAHeaderAlone) {
  const std::string layout = m_dir.file("triangle.ascii");
  writeFile(layout,
            "HEADER 5\nBGNLIB\nLIBNAME t\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\nBOUNDARY\nLAYER: 1\n"
            "DATATYPE: 0\nXY: 0: 0, 100: 0, 0: 100, 0: 0\nENDEL\nENDSTR\nENDLIB\n");
  for (const char* solver : {"echo '# objective 0' > problem.sol\n", ": > problem.sol\n"}) {
    installSolver(solver);
    const RunResult result = runKerfel({"-inlib", layout, "-layer", "1", "-simlg", "1"}, m_dir.path(), m_bin.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(errorLines(result.output).empty()) << result.output;
    EXPECT_NE(result.output.find("STAT | # of components after simplification = 1\n"), std::string::npos) << result.output;
  }
}

TEST_F(SolverRun, MissingSolverIsNamed) {
  // Only the system directories: the shell is found, the solver command is not.
  const std::string previous = std::getenv("PATH");
  setenv("PATH", "/usr/bin:/bin", 1);
  const RunResult result = runKerfel({"-inlib", kLayout}, m_dir.path());
  setenv("PATH", previous.c_str(), 1);
  expectFailure(result, "solver command gurobi.sh not found on PATH");
}

// Something other than a plain file where the run puts one of its files: the run refuses it
// before writing anything there, and whatever stood there, and whatever a link points to, is
// left as it was.
enum class Intruder { kLinkToAFile, kHardLinkToAFile, kDirectory, kFifo };

struct WorkingFileCase {
  const char* name;
  const char* file;
  Intruder intruder;
};

class WorkingFileInTheWay : public SolverRun, public ::testing::WithParamInterface<WorkingFileCase> {
 protected:
  void placeIntruder(const WorkingFileCase& c) {
    const std::string place = m_dir.file(c.file);
    switch (c.intruder) {
      case Intruder::kLinkToAFile:
        ASSERT_EQ(symlink(m_victim.c_str(), place.c_str()), 0);
        break;
      case Intruder::kHardLinkToAFile:
        ASSERT_EQ(link(m_victim.c_str(), place.c_str()), 0);
        break;
      case Intruder::kDirectory:
        ASSERT_TRUE(std::filesystem::create_directory(place));
        writeFile(place + "/inside", kVictimText);
        break;
      case Intruder::kFifo:
        ASSERT_EQ(mkfifo(place.c_str(), 0644), 0);
        break;
    }
  }

  const std::string kVictimText = "a file of the user's\n";
  std::string m_victim = m_dir.file("victim.txt");
};

TEST_P(WorkingFileInTheWay, IsRefusedAndLeftAsItWas) {
  const WorkingFileCase& c = GetParam();
  installSolver("touch ran\n" + kWritesSolution);
  writeFile(m_victim, kVictimText);
  chmod(m_victim.c_str(), 0644);
  placeIntruder(c);

  const RunResult result = run();
  const std::vector<std::string> errors = errorLines(result.output);
  ASSERT_EQ(errors.size(), 1u) << result.output;
  EXPECT_EQ(errors[0], std::string("ERROR| ") + c.file +
                           " in the working directory is a symbolic link or not a regular file; remove it or run in a "
                           "directory of its own");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fileExists(m_dir.file("ran"))) << "the solver ran";

  EXPECT_EQ(readFile(m_victim), kVictimText);
  struct stat st {};
  ASSERT_EQ(stat(m_victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "made executable";
  ASSERT_EQ(lstat(m_dir.file(c.file).c_str(), &st), 0) << "removed";
  if (c.intruder == Intruder::kDirectory) {
    EXPECT_EQ(readFile(m_dir.file(c.file) + "/inside"), kVictimText);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkingFileInTheWay,
    ::testing::Values(WorkingFileCase{"LockIsALink", "kerfel.lock", Intruder::kLinkToAFile},
                      WorkingFileCase{"LockIsAHardLink", "kerfel.lock", Intruder::kHardLinkToAFile},
                      WorkingFileCase{"LockIsADirectory", "kerfel.lock", Intruder::kDirectory},
                      WorkingFileCase{"LockIsAFifo", "kerfel.lock", Intruder::kFifo},
                      WorkingFileCase{"ModelIsALink", "problem.lp", Intruder::kLinkToAFile},
                      WorkingFileCase{"ModelIsADirectory", "problem.lp", Intruder::kDirectory},
                      WorkingFileCase{"SolutionIsALink", "problem.sol", Intruder::kLinkToAFile},
                      WorkingFileCase{"SolutionIsADirectory", "problem.sol", Intruder::kDirectory},
                      WorkingFileCase{"ShellScriptIsALink", "rungrb.csh", Intruder::kLinkToAFile},
                      WorkingFileCase{"SolverScriptIsALink", "rungrb.grb", Intruder::kLinkToAFile},
                      WorkingFileCase{"SolverScriptIsAFifo", "rungrb.grb", Intruder::kFifo}),
    [](const ::testing::TestParamInfo<WorkingFileCase>& info) { return info.param.name; });

TEST_F(SolverRun, CleanUpRemovesOnlyPlainFiles) {
  installSolver(kWritesSolution);
  std::filesystem::create_directory(m_dir.file("gurobi.log"));
  writeFile(m_dir.file("gurobi.log/kept"), "x");
  const RunResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(readFile(m_dir.file("gurobi.log/kept")), "x");
  EXPECT_FALSE(fileExists(m_dir.file("problem.lp")));
  EXPECT_FALSE(fileExists(m_dir.file("problem.sol")));
}

// A run that fails takes the result files it was asked for with it, an earlier run's included.
TEST_F(SolverRun, FailedRunLeavesNoResultFile) {
  installSolver("exit 3\n");
  const std::vector<std::string> results = {"out.ascii", "report.json", "picture.svg"};
  for (const std::string& name : results) writeFile(m_dir.file(name), "from an earlier run\n");
  expectFailure(run({"-outlib", "out.ascii", "-report", "report.json", "-svg", "picture.svg"}),
                "solver run failed with exit status 3");
  for (const std::string& name : results) EXPECT_FALSE(fileExists(m_dir.file(name))) << name;
}

TEST(WorkingDirectory, ThatRefusesNewFilesStopsTheRunBeforeReading) {
  // Not even root may create files here.
  const RunResult result = runKerfel({"-inlib", kLayout}, "/proc");
  const std::vector<std::string> errors = errorLines(result.output);
  ASSERT_EQ(errors.size(), 1u) << result.output;
  EXPECT_EQ(errors[0].rfind("ERROR| cannot create kerfel.lock in the working directory: ", 0), 0u) << errors[0];
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output.find("# of input wires"), std::string::npos);
}

TEST_F(SolverRun, RefusesADirectoryThatAnotherRunHolds) {
  installSolver("touch ran\n" + kWritesSolution);
  const int fd = open(m_dir.file("kerfel.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  writeFile(m_dir.file("kerfel.lock"), "4242\n");
  const RunResult result = run();
  close(fd);
  const std::vector<std::string> errors = errorLines(result.output);
  ASSERT_EQ(errors.size(), 1u) << result.output;
  EXPECT_NE(errors[0].find("in use by another run (process 4242 holds kerfel.lock)"), std::string::npos);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(m_dir.file("kerfel.lock")), "4242\n");  // the holder's lock is left alone
  EXPECT_FALSE(fileExists(m_dir.file("ran")));
}

TEST_F(SolverRun, TakesOverTheLockOfARunThatDied) {
  installSolver("cat kerfel.lock > lock.seen\n" + kWritesSolution);
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  writeFile(m_dir.file("kerfel.lock"), std::to_string(dead) + "\n");
  const RunResult result = run();
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_FALSE(fileExists(m_dir.file("kerfel.lock")));
  // While it ran, the lock named the run itself, not the dead one.
  const std::string seen = readFile(m_dir.file("lock.seen"));
  EXPECT_FALSE(seen.empty());
  EXPECT_NE(seen, std::to_string(dead) + "\n");
}

}  // namespace
