// The external MILP solver, run on one component's model at a time through the model file,
// the generated scripts and the solution file in the run's working directory.
#include <cstdio>

#include "model/IlpModel.h"
#include "run/RunError.h"
#include "run/messages.h"
#include "solvers/SolutionFile.h"
#include "solvers/Solver.h"
#include "solvers/vLibGurobi.h"

namespace {

class ScriptSolver : public Solver {
 public:
  explicit ScriptSolver(const SolverSettings& settings) : m_settings(settings) {}

  Solution solve(const IlpModel& model, int component) override {
    vLib::prepareGurobi(m_settings.workDir);
    return solveWithScripts(model, component);
  }

  std::vector<Solution> solveAll(const std::vector<const IlpModel*>& models) override {
    return solveShare(models, std::vector<bool>(models.size(), true));
  }

  // The scripts are written once for all shared components and removed when all are solved;
  // after a failure every file stays for a look.
  std::vector<Solution> solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share) override {
    vLib::prepareGurobi(m_settings.workDir);
    std::vector<Solution> solutions(models.size());
    for (std::size_t c = 0; c < models.size(); ++c) {
      if (!share[c]) continue;
      solutions[c] = solveWithScripts(*models[c], (int)c);
      countSolved(m_settings);
    }
    vLib::cleanupGurobi(m_settings.workDir);
    return solutions;
  }

  // As solveAll, each model built for its turn and each solution taken before the next run.
  void solveEach(ComponentModels& components) override {
    vLib::prepareGurobi(m_settings.workDir);
    for (int c = 0; c < components.count(); ++c) {
      if (!components.isShared(c)) continue;
      const IlpModel model = components.build(c);
      components.take(c, model, solveWithScripts(model, c));
      countSolved(m_settings);
    }
    vLib::cleanupGurobi(m_settings.workDir);
  }

 private:
  Solution solveWithScripts(const IlpModel& model, int component) {
    model.writeLpFile(vLib::solverFile(m_settings.workDir, vLib::inIlpName));
    const vLib::SolverRun run = vLib::solveGurobi(m_settings.workDir, true, m_settings.solverTimeout);
    if (run.outcome != vLib::SolverRun::kFinished) throw failure(run);
    return readSolutionFile(model, vLib::solverFile(m_settings.workDir, vLib::outIlpName), component,
                            m_settings.messages);
  }

  RunError failure(const vLib::SolverRun& run) const {
    switch (run.outcome) {
      case vLib::SolverRun::kNoModel:
        return runError(msg::kSolveIlpFailed, vLib::inIlpName.c_str());
      case vLib::SolverRun::kFailed:
        // A shell that cannot find the solver ends with a failure status like any other error.
        if (vLib::isOnPath(vLib::solverCommand)) return runError(msg::kSolverFailed, run.exitStatus);
        return runError(msg::kSolverNotFound, vLib::solverCommand);
      case vLib::SolverRun::kTimedOut:
      case vLib::SolverRun::kFinished:
        break;
    }
    return runError(msg::kSolverTimedOut, m_settings.solverTimeout);
  }

  SolverSettings m_settings;
};

}  // namespace

std::unique_ptr<Solver> makeScriptSolver(const SolverSettings& settings) {
  return std::make_unique<ScriptSolver>(settings);
}
