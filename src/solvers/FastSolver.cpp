#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "solvers/IlpSearch.h"
#include "run/ParallelWork.h"
#include "solvers/Solver.h"

namespace {

// Models up to this many variables are also searched exhaustively for a proof of optimality.
constexpr std::size_t kExactVariables = 300;
constexpr long kExactBranchBudget = 200000;
// The annealing effort of a component: 60 moves per node, at least 2,000. Small components,
// which cost little, get up to 1,000 moves per node and up to 150,000 moves in all, spent on
// up to four independent runs, of which the best wins. With several threads, components are
// solved in parallel; one that would keep a thread busy longer than all the smaller ones keep
// the others is instead solved by all threads at once, its nodes split into parts.
constexpr long kMovesPerNode = 60;
constexpr long kMinimumMoves = 2000;
constexpr long kSmallMovesPerNode = 1000;
constexpr long kSmallComponentMoves = 150000;
constexpr long kMostRestarts = 4;

struct Task {
  int component;
  int run;
  std::size_t size;  // variables of the model
  long moves;
  bool exact;
  bool divisible;  // the only run of a large component: its nodes can be split into parts
  int parts = 1;   // threads that share the run
};

// The runs of one component of the given nodes and variables.
std::vector<Task> plannedRuns(int component, long nodes, std::size_t variables) {
  std::vector<Task> runs;
  if (variables <= kExactVariables) {
    runs.push_back({component, 0, variables, std::max(kMinimumMoves, kMovesPerNode * nodes), true, false});
    return runs;
  }
  const long smallRun = kSmallMovesPerNode * nodes;
  const long restarts = smallRun > 0 ? std::min(kMostRestarts, kSmallComponentMoves / smallRun) : 1;
  if (restarts > 1) {
    for (int run = 0; run < restarts; ++run) runs.push_back({component, run, variables, smallRun, false, false});
    return runs;
  }
  const long moves = std::max({kMinimumMoves, kMovesPerNode * nodes, std::min(kSmallComponentMoves, smallRun)});
  runs.push_back({component, 0, variables, moves, false, true});
  return runs;
}

// Runs, largest first, that would keep one thread busy longer than all the later runs keep the
// others are made by every thread at once; returns how many (they come first).
std::size_t shareDominantRuns(std::vector<Task>& tasks, int threads) {
  std::size_t left = 0;  // the work of the runs from here on, counted in variables
  for (const Task& task : tasks) left += task.size;
  std::size_t shared = 0;
  for (; shared < tasks.size() && threads > 1 && tasks[shared].divisible && tasks[shared].size * threads > left; ++shared) {
    tasks[shared].parts = threads;
    left -= tasks[shared].size;
  }
  return shared;
}

std::uint64_t mixSeed(std::uint64_t seed, int component, int run) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + (std::uint64_t)component * 0xBF58476D1CE4E5B9ull + (std::uint64_t)run;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string solutionHeader(const ilpsearch::Result& result) {
  char text[160];
  std::snprintf(text, sizeof text, "# Objective value = %.10g ; optimality proven = %s ; best bound = ",
                result.objective, result.proven ? "yes" : "no");
  if (!result.proven) return text + std::string(result.stopped ? "unknown ; stopped by -timelimit" : "unknown");
  char number[40];
  std::snprintf(number, sizeof number, "%.10g", result.objective);
  return text + std::string(number);
}

// The in-process solver: every component's model annealed, small ones also searched
// exhaustively, components and their independent runs spread over the threads.
class FastSolver : public Solver {
 public:
  explicit FastSolver(const SolverSettings& settings) : m_settings(settings) {}

  Solution solve(const IlpModel& model, int) override { return std::move(solveAll({&model}).front()); }
  std::vector<Solution> solveAll(const std::vector<const IlpModel*>& models) override;

 private:
  ilpsearch::Clock::time_point deadline() const;
  // Per component the results of its runs, in run order.
  std::vector<std::vector<ilpsearch::Result>> runTasks(const std::vector<const IlpModel*>& models,
                                                       std::vector<Task>& tasks,
                                                       ilpsearch::Clock::time_point deadline) const;

  SolverSettings m_settings;
};

ilpsearch::Clock::time_point FastSolver::deadline() const {
  if (m_settings.timeLimit <= 0) return ilpsearch::Clock::time_point::max();
  return ilpsearch::deadlineAfter(m_settings.timeLimit);
}

std::vector<std::vector<ilpsearch::Result>> FastSolver::runTasks(const std::vector<const IlpModel*>& models,
                                                                 std::vector<Task>& tasks,
                                                                 ilpsearch::Clock::time_point deadline) const {
  const int threads = m_settings.threads;
  // The largest first, so that the threads finish together.
  std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.size > b.size; });
  const std::size_t shared = shareDominantRuns(tasks, threads);

  std::vector<std::vector<ilpsearch::Result>> results(models.size());
  for (const Task& task : tasks) results[task.component].emplace_back();
  const auto seedOf = [this](const Task& task) { return mixSeed(m_settings.seed, task.component, task.run); };
  // The shared runs are set up side by side, then their parts are run by the threads as they
  // become free, then they are joined while the threads go on with the other runs.
  std::vector<std::unique_ptr<ilpsearch::SharedAnneal>> sharedRuns(shared);
  runInParallel(shared, threads, [&](std::size_t t) {
    const Task& task = tasks[t];
    sharedRuns[t] = std::make_unique<ilpsearch::SharedAnneal>(*models[task.component], seedOf(task), task.moves, task.parts);
  });
  std::vector<std::pair<std::size_t, int>> parts;  // (run, part)
  for (std::size_t t = 0; t < shared; ++t) {
    for (int part = 0; part < sharedRuns[t]->parts(); ++part) parts.emplace_back(t, part);
  }
  runInParallel(parts.size(), threads, [&](std::size_t k) { sharedRuns[parts[k].first]->runPart(parts[k].second, deadline); });
  runInParallel(tasks.size(), threads, [&](std::size_t t) {
    const Task& task = tasks[t];
    const IlpModel& model = *models[task.component];
    ilpsearch::Result& result = results[task.component][task.run];
    if (t < shared) {
      result = sharedRuns[t]->join();
      sharedRuns[t].reset();
      return;
    }
    result = ilpsearch::anneal(model, seedOf(task), task.moves, deadline);
    if (task.exact) result = ilpsearch::branchAndBound(model, result, kExactBranchBudget, deadline);
  });
  return results;
}

std::vector<Solution> FastSolver::solveAll(const std::vector<const IlpModel*>& models) {
  const ilpsearch::Clock::time_point until = deadline();
  std::vector<Task> tasks;
  for (int c = 0; c < (int)models.size(); ++c) {
    for (const Task& run : plannedRuns(c, models[c]->nodeCount(), models[c]->variables.size())) tasks.push_back(run);
  }
  const std::vector<std::vector<ilpsearch::Result>> results = runTasks(models, tasks, until);
  std::vector<Solution> solutions(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) {
    const ilpsearch::Result& best = ilpsearch::bestOf(results[c]);
    solutions[c].values = best.values;
    solutions[c].header = solutionHeader(best);
    solutions[c].proven = best.proven;
    solutions[c].hasBound = best.proven;
    solutions[c].bound = best.bound;
  }
  return solutions;
}

}  // namespace

std::unique_ptr<Solver> makeFastSolver(const SolverSettings& settings) { return std::make_unique<FastSolver>(settings); }
