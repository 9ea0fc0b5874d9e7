// "-solver exact": every component's model annealed for an incumbent, then proven optimal or
// improved by the branch and cut, which also gives a lower bound of what it could not prove.
// Components are solved in parallel, the largest first.
#include <algorithm>
#include <chrono>
#include <string>

#include "run/ParallelWork.h"
#include "solvers/ExactSolver.h"
#include "solvers/IlpSearch.h"
#include "solvers/Solver.h"

namespace {

// Without "-timelimit", no component takes longer than this.
constexpr double kDefaultComponentSeconds = 60.0;

class ExactComponentSolver : public Solver {
 public:
  explicit ExactComponentSolver(const SolverSettings& settings) : m_settings(settings) {}

  Solution solve(const IlpModel& model, int) override { return solveUntil(model, deadlineOfRun()); }

  std::vector<Solution> solveAll(const std::vector<const IlpModel*>& models) override {
    return solveShare(models, std::vector<bool>(models.size(), true));
  }

  std::vector<Solution> solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share) override {
    const ilpsearch::Clock::time_point deadline = deadlineOfRun();
    std::vector<std::size_t> bySize;
    for (std::size_t c = 0; c < models.size(); ++c) {
      if (share[c]) bySize.push_back(c);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
      return models[a]->variables.size() > models[b]->variables.size();
    });
    std::vector<Solution> solutions(models.size());
    runInParallel(bySize.size(), m_settings.threads, [&](std::size_t k) {
      solutions[bySize[k]] = solveUntil(*models[bySize[k]], deadline);
      countSolved(m_settings);
    });
    return solutions;
  }

  // In the order solveShare takes the shared components (the largest models first), each model
  // built when its turn comes.
  void solveEach(ComponentModels& components) override {
    const ilpsearch::Clock::time_point deadline = deadlineOfRun();
    std::vector<std::size_t> variables((std::size_t)components.count()), bySize;
    runInParallel(variables.size(), m_settings.threads,
                  [&](std::size_t c) { variables[c] = components.variableCount((int)c); });
    for (std::size_t c = 0; c < variables.size(); ++c) {
      if (components.isShared((int)c)) bySize.push_back(c);
    }
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](std::size_t a, std::size_t b) { return variables[a] > variables[b]; });
    runInParallel(bySize.size(), m_settings.threads, [&](std::size_t k) {
      const int c = (int)bySize[k];
      const IlpModel model = components.build(c);
      components.take(c, model, solveUntil(model, deadline));
      countSolved(m_settings);
    });
  }

 private:
  // The run's deadline, or none when each component has its own.
  ilpsearch::Clock::time_point deadlineOfRun() const {
    return limitDeadline(m_settings);
  }

  Solution solveUntil(const IlpModel& model, ilpsearch::Clock::time_point runDeadline) const {
    // Without a run deadline, the component's own limit starts when its solve does.
    const ilpsearch::Clock::time_point deadline =
        m_settings.timeLimit > 0 ? runDeadline : ilpsearch::deadlineAfter(kDefaultComponentSeconds);
    const ilpsearch::Result result = exact::solveFromAnnealing(model, m_settings.seed, deadline);
    Solution solution;
    solution.values = result.values;
    solution.header = exact::solutionHeader(result);
    solution.quality.proven = result.proven;
    solution.quality.bound = result.proven ? result.objective : result.bound;
    return solution;
  }

  SolverSettings m_settings;
};

}  // namespace

std::unique_ptr<Solver> makeExactSolver(const SolverSettings& settings) {
  return std::make_unique<ExactComponentSolver>(settings);
}
