// Two runs of the library at once, on two threads of one process, write exactly what two
// separate processes of the program write: nothing of a run is shared with another.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/RunKerfel.h"
#include "e2e/SolverDouble.h"
#include "run/Kerfel_Orvane13.h"

namespace {

struct Outcome {
  std::string output;  // standard output, run times masked, the directory named WORK
  std::string layout;  // -outlib
  std::string report;  // -report, run times masked
  std::string models;  // every model the solver was given
};

// A layout with its options, run in a directory of its own with its own solver double.
class LayoutRun {
 public:
  LayoutRun(const std::string& layout, std::vector<std::string> options) : m_options(std::move(options)) {
    m_options.insert(m_options.begin(), {"-inlib", layout, "-outlib", m_work.file("out.ascii"), "-report",
                                         m_work.file("report.json")});
  }

  Outcome asProcess() {
    const RunResult result = runKerfel(m_options, m_work.path(), m_solver.dir());
    EXPECT_EQ(result.status, 0) << result.output;
    return outcome(result.output);
  }

  // The same run in this process; the solver script in the run's directory names the double,
  // since PATH is the whole process's.
  void inProcess() {
    writeFile(m_work.file("rungrb.csh"), "#!/bin/csh -f\n" + m_solver.dir() + "/gurobi.sh ./rungrb.grb\n");
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    {
      Kerfel_Orvane13 run;
      run.m_out = out;
      run.m_solverSettings.workDir = m_work.path();
      std::vector<std::string> args = {"kerfel"};
      args.insert(args.end(), m_options.begin(), m_options.end());
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      if (run.acceptCommandLine((int)argv.size(), argv.data())) run.run();
    }
    std::fclose(out);
    m_inProcessOutput.assign(buffer, size);
    std::free(buffer);
    std::remove(m_work.file("rungrb.csh").c_str());
  }
  Outcome inProcessOutcome() { return outcome(m_inProcessOutput); }

 private:
  Outcome outcome(const std::string& output) {
    const std::regex seconds("\"(graph_construction|color_assignment)\": [0-9.]+");
    Outcome o;
    o.output = std::regex_replace(stableOutput(output), std::regex(m_work.path()), "WORK");
    o.layout = readFile(m_work.file("out.ascii"));
    o.report = std::regex_replace(readFile(m_work.file("report.json")), seconds, "\"$1\": X");
    o.models = m_solver.models();
    std::remove(m_work.file("out.ascii").c_str());
    std::remove(m_work.file("report.json").c_str());
    std::remove((m_solver.dir() + "/models.lp").c_str());
    std::remove((m_solver.dir() + "/count").c_str());
    return o;
  }

  std::vector<std::string> m_options;
  TempDir m_work;
  SolverDouble m_solver;
  std::string m_inProcessOutput;
};

void expectSame(const Outcome& process, const Outcome& inProcess) {
  EXPECT_EQ(process.output, inProcess.output);
  EXPECT_EQ(process.layout, inProcess.layout);
  EXPECT_EQ(process.report, inProcess.report);
  EXPECT_TRUE(process.models == inProcess.models) << "the models differ";
}

TEST(TwoRunsInOneProcess, WriteWhatTwoProcessesWrite) {
  LayoutRun sample(std::string(KERFEL_SOURCE_DIR) + "/data/sample.ascii", {"-mindp", "160"});
  LayoutRun generated(std::string(KERFEL_TEST_DATA) + "/gen_w1k.ascii", {"-solver", "fast", "-threads", "2", "-prslct", "1"});
  const Outcome sampleAlone = sample.asProcess();
  const Outcome generatedAlone = generated.asProcess();
  ASSERT_FALSE(sampleAlone.models.empty());
  ASSERT_NE(sampleAlone.output.find("STAT | # of input wires = 201"), std::string::npos) << sampleAlone.output;

  std::thread first([&] { sample.inProcess(); });
  std::thread second([&] { generated.inProcess(); });
  first.join();
  second.join();
  expectSame(sampleAlone, sample.inProcessOutcome());
  expectSame(generatedAlone, generated.inProcessOutcome());
}

}  // namespace
