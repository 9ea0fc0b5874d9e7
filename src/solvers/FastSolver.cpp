#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "solvers/ExactSolver.h"
#include "solvers/FastSolver.h"
#include "solvers/IlpSearch.h"
#include "run/ParallelWork.h"
#include "solvers/Solver.h"

namespace {

// Models up to this many variables are also searched exhaustively for a proof of optimality.
constexpr std::size_t kExactVariables = 300;
constexpr long kExactBranchBudget = 200000;
// The annealing effort of a component: 60 moves per node, at least 2,000. Small components,
// which cost little, get up to 1,000 moves per node and up to 150,000 moves in all, spent on
// up to four independent runs, of which the best wins.
//
// Threads never change these runs, only where they run: every run of the one-thread search is
// made with its own seed whatever the thread count, so N threads find at least what one thread
// finds. Threads that those runs would leave idle make further independent runs of the annealed
// components with further seeds, at most as much work again as the one-thread search, so that on
// two cores N threads take about as long as one. The best run of a component is kept, the first
// of equal ones, so the result depends on the seed and the thread count only.
constexpr long kMovesPerNode = 60;
constexpr long kMinimumMoves = 2000;
constexpr long kSmallMovesPerNode = 1000;
constexpr long kSmallComponentMoves = 150000;
constexpr long kMostRestarts = 4;

// Models up to this many variables that the runs leave unproven go on to the exact solver (a
// branch and cut over LP relaxations) from their best run, for at most kExactSolverNodes nodes:
// it proves most such models within a few nodes where the exhaustive search above runs out of
// its branches. Counting nodes, not time, keeps the result the same every run.
constexpr std::size_t kExactSolverVariables = 700;
constexpr long kExactSolverNodes = 20;

// Models too large for that step, up to this many variables, get further independent runs of
// kRestartMovesPerNode moves per node when still unproven. Single runs of such models end in
// local minima that differ widely from seed to seed and that neither more moves nor a reheating
// of the best state leave (sg13g2_ttihp25a_ternary_dot_metal2 component 9, 977 variables: runs
// of 300,000 moves end between 56.0 and 60.2, reheatings of a run that ended at 64.4 at 64.2 or
// above), while a few new starts cost little at this size. The restarts end early once
// kAgreeingRestarts of them in a row end at the best objective found before each.
constexpr std::size_t kRestartVariables = 1500;
constexpr long kRestartMovesPerNode = 1200;
constexpr int kMostRestartsOfUnproven = 8;
constexpr int kAgreeingRestarts = 2;

struct Task {
  int component;
  int run;
  std::size_t size;  // variables of the model
  long moves;
  bool exact;
  // About what the run costs: a move costs much the same in a model of any size.
  double work() const { return (double)moves; }
};

// The runs of one component of the given nodes and variables.
std::vector<Task> plannedRuns(int component, long nodes, std::size_t variables) {
  std::vector<Task> runs;
  if (variables <= kExactVariables) {
    runs.push_back({component, 0, variables, std::max(kMinimumMoves, kMovesPerNode * nodes), true});
    return runs;
  }
  const long smallRun = kSmallMovesPerNode * nodes;
  const long restarts = smallRun > 0 ? std::min(kMostRestarts, kSmallComponentMoves / smallRun) : 1;
  if (restarts > 1) {
    for (int run = 0; run < restarts; ++run) runs.push_back({component, run, variables, smallRun, false});
    return runs;
  }
  const long moves = std::max({kMinimumMoves, kMovesPerNode * nodes, std::min(kSmallComponentMoves, smallRun)});
  runs.push_back({component, 0, variables, moves, false});
  return runs;
}

// Further runs of the annealed components for threads that the given runs (one thread's) leave
// idle: the threads are taken as busy until the largest run or an even share of all runs is done,
// and the idle time, up to the work of the given runs, is filled round after round with one more
// run of each annealed component that still fits, the largest components first.
std::vector<Task> extraRuns(const std::vector<Task>& runs, int threads) {
  double total = 0.0, largest = 0.0;
  for (const Task& run : runs) {
    total += run.work();
    largest = std::max(largest, run.work());
  }
  double idle = std::min(total, threads * std::max(largest, total / threads) - total);
  std::vector<Task> annealed;  // the first run of every annealed component, largest first
  std::vector<int> nextRun;    // per component, the run number an extra run takes
  for (const Task& run : runs) {
    if ((int)nextRun.size() <= run.component) nextRun.resize(run.component + 1, 0);
    nextRun[run.component] = std::max(nextRun[run.component], run.run + 1);
    if (!run.exact && run.run == 0) annealed.push_back(run);
  }
  std::stable_sort(annealed.begin(), annealed.end(), [](const Task& a, const Task& b) { return a.size > b.size; });
  std::vector<Task> extra;
  for (bool added = true; added;) {
    added = false;
    for (Task run : annealed) {
      if (run.work() > idle) continue;
      idle -= run.work();
      run.run = nextRun[run.component]++;
      extra.push_back(run);
      added = true;
    }
  }
  return extra;
}

// With "-timelimit", the time the runs above leave goes to further rounds of runs of every
// component not proven optimal, until the limit: rounds alternate between a new start with a new
// seed and a reheating of the component's best state (a perturbation of it), and every second
// round doubles the planned moves, up to 2^kMostDoublings times; a model searched exhaustively
// gets a branch budget that grows the same way. A component keeps the best of all its runs, so
// it never ends worse than without the limit once its planned runs are done.
constexpr double kReheatTemperature = 0.3;
constexpr int kMostDoublings = 6;

std::uint64_t mixSeed(std::uint64_t seed, int component, int run) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + (std::uint64_t)component * 0xBF58476D1CE4E5B9ull + (std::uint64_t)run;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The result that a component keeps of two: the lower objective; of equal ones the first,
// unless only the second is proven optimal.
void keepBetter(ilpsearch::Result& best, ilpsearch::Result&& candidate) {
  const double tolerance = 1e-9;
  if (candidate.objective < best.objective - tolerance ||
      (candidate.objective <= best.objective + tolerance && candidate.proven && !best.proven)) {
    best = std::move(candidate);
  }
}

// A solution whose objective is 0 is optimal when no variable's cost is negative.
bool provenByZero(const IlpModel& model, const ilpsearch::Result& result) {
  if (result.objective != 0.0) return false;
  return std::none_of(model.objective.begin(), model.objective.end(), [](double cost) { return cost < 0; });
}

// The best of a component's runs, in run order.
ilpsearch::Result bestOfRuns(const IlpModel& model, const std::vector<ilpsearch::Result>& results) {
  ilpsearch::Result best = ilpsearch::bestOf(results);
  if (provenByZero(model, best)) best.proven = true;
  return best;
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

Solution solutionOf(const ilpsearch::Result& best) {
  Solution solution;
  solution.values = best.values;
  solution.header = solutionHeader(best);
  solution.quality.proven = best.proven;
  if (best.proven) solution.quality.bound = best.objective;
  return solution;
}

// One run of a component's model: annealed, then searched exhaustively when the run says so.
ilpsearch::Result runOf(const IlpModel& model, const Task& task, std::uint64_t seed, long branchBudget,
                        ilpsearch::Clock::time_point deadline) {
  ilpsearch::Result result = ilpsearch::anneal(model, seed, task.moves, deadline);
  if (task.exact) result = ilpsearch::branchAndBound(model, result, branchBudget, deadline);
  return result;
}

// The in-process solver: every component's model annealed, small ones also searched
// exhaustively and, if still unproven, by the exact solver for a few nodes and by further
// independent runs; components and their independent runs spread over the threads.
class FastSolver : public Solver {
 public:
  explicit FastSolver(const SolverSettings& settings) : m_settings(settings) {}

  Solution solve(const IlpModel& model, int) override { return std::move(solveAll({&model}).front()); }
  std::vector<Solution> solveAll(const std::vector<const IlpModel*>& models) override;
  std::vector<Solution> solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share) override;
  // Without "-timelimit", the components' runs are made largest component first, each model
  // built when the first run of its component starts and dropped once the last has ended; with
  // it, the further rounds search all components not yet proven together.
  void solveEach(ComponentModels& components) override;

 private:
  // Per component, the further runs that threads left idle make (see extraRuns): planned from
  // the sizes of all the models, as solveAll plans them.
  std::vector<std::vector<Task>> extraRunsOf(const ComponentModels& components) const;
  // A component while solveEach makes its runs: its model, built when the first of its steps
  // starts and dropped when the last ends, and the results of its runs, by run number.
  struct ComponentRuns {
    std::mutex mutex;
    std::unique_ptr<IlpModel> model;
    std::vector<Task> planned;
    std::vector<ilpsearch::Result> results;
    int stepsLeft = 0;
  };
  // A component's planned runs (extraRun -1) or one of its further runs.
  struct RunStep {
    int component;
    int extraRun;
  };
  // The model of a component, built and its runs planned if no step of it has started yet.
  static const IlpModel& startRuns(const ComponentModels& components, int component, const std::vector<Task>& extra,
                                   ComponentRuns& runs);
  static bool endStep(ComponentRuns& runs);  // whether it was the component's last step
  // Per component the results of its runs, in run order.
  std::vector<std::vector<ilpsearch::Result>> runTasks(const std::vector<const IlpModel*>& models,
                                                       std::vector<Task>& tasks,
                                                       ilpsearch::Clock::time_point deadline) const;
  // Improves the shared components left unproven by their runs (see improveUnproven); best holds
  // per component its best run and keeps the best result of the further steps.
  void improveAllUnproven(const std::vector<const IlpModel*>& models, const std::vector<bool>& share,
                          std::vector<ilpsearch::Result>& best, ilpsearch::Clock::time_point deadline) const;
  // The step after a component's runs while it is unproven: the exact solver's or, for a model
  // too large for it, the restarts.
  void improveUnproven(const IlpModel& model, int component, ilpsearch::Result& best,
                       ilpsearch::Clock::time_point deadline) const;
  static bool leftForExactSolver(const IlpModel& model, const ilpsearch::Result& best);
  static bool leftForRestarts(const IlpModel& model, const ilpsearch::Result& best);
  // best made the better of itself and the exact solver's result from it within its node limit.
  void improveExactly(const IlpModel& model, int component, ilpsearch::Result& best,
                      ilpsearch::Clock::time_point deadline) const;
  // best made the best of itself and the further runs of the model (see kRestartVariables).
  void restart(const IlpModel& model, int component, ilpsearch::Result& best,
               ilpsearch::Clock::time_point deadline) const;
  // Further rounds of runs until the deadline (see kReheatTemperature); best holds per component
  // its best result so far, and planned the runs it was found with.
  void searchUntil(const std::vector<const IlpModel*>& models, const std::vector<Task>& planned,
                   std::vector<ilpsearch::Result>& best, ilpsearch::Clock::time_point deadline) const;
  // The runs of one further round: one per component not proven optimal, the largest first, as
  // many times over as the threads need; none when every component is proven.
  std::vector<Task> roundOfRuns(const std::vector<const IlpModel*>& models, const std::vector<Task>& planned,
                                const std::vector<ilpsearch::Result>& best, long growth,
                                std::vector<int>& nextRun) const;

  SolverSettings m_settings;
};

std::vector<std::vector<ilpsearch::Result>> FastSolver::runTasks(const std::vector<const IlpModel*>& models,
                                                                 std::vector<Task>& tasks,
                                                                 ilpsearch::Clock::time_point deadline) const {
  // The largest first, so that the threads finish together.
  std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.size > b.size; });
  std::vector<std::vector<ilpsearch::Result>> results(models.size());
  // A component is solved when the last of its runs ends; one without runs, at once.
  std::vector<std::atomic<int>> runsLeft(models.size());
  for (const Task& task : tasks) {
    if ((int)results[task.component].size() <= task.run) results[task.component].resize(task.run + 1);
    ++runsLeft[task.component];
  }
  for (const std::atomic<int>& left : runsLeft) {
    if (left == 0) countSolved(m_settings);
  }
  runInParallel(tasks.size(), m_settings.threads, [&](std::size_t t) {
    const Task& task = tasks[t];
    const IlpModel& model = *models[task.component];
    const std::uint64_t seed = mixSeed(m_settings.seed, task.component, task.run);
    results[task.component][task.run] = runOf(model, task, seed, kExactBranchBudget, deadline);
    if (--runsLeft[task.component] == 0) countSolved(m_settings);
  });
  return results;
}

void FastSolver::improveAllUnproven(const std::vector<const IlpModel*>& models, const std::vector<bool>& share,
                                    std::vector<ilpsearch::Result>& best, ilpsearch::Clock::time_point deadline) const {
  std::vector<int> open;  // the largest first, so that the threads finish together
  for (int c = 0; c < (int)models.size(); ++c) {
    const IlpModel& model = *models[c];
    if (share[c] && (leftForExactSolver(model, best[c]) || leftForRestarts(model, best[c]))) open.push_back(c);
  }
  std::stable_sort(open.begin(), open.end(),
                   [&](int a, int b) { return models[a]->variables.size() > models[b]->variables.size(); });
  runInParallel(open.size(), m_settings.threads,
                [&](std::size_t k) { improveUnproven(*models[open[k]], open[k], best[open[k]], deadline); });
}

void FastSolver::improveUnproven(const IlpModel& model, int component, ilpsearch::Result& best,
                                 ilpsearch::Clock::time_point deadline) const {
  if (leftForExactSolver(model, best)) {
    improveExactly(model, component, best, deadline);
  } else if (leftForRestarts(model, best)) {
    restart(model, component, best, deadline);
  }
}

bool FastSolver::leftForExactSolver(const IlpModel& model, const ilpsearch::Result& best) {
  return !best.proven && model.nodeCount() > 0 && model.variables.size() <= kExactSolverVariables;
}

bool FastSolver::leftForRestarts(const IlpModel& model, const ilpsearch::Result& best) {
  const std::size_t variables = model.variables.size();
  return !best.proven && model.nodeCount() > 0 && variables > kExactSolverVariables && variables <= kRestartVariables;
}

void FastSolver::improveExactly(const IlpModel& model, int component, ilpsearch::Result& best,
                                ilpsearch::Clock::time_point deadline) const {
  if (ilpsearch::Clock::now() > deadline) return;  // the limit ended the planned effort
  exact::Options options;
  options.nodeLimit = kExactSolverNodes;
  options.seed = mixSeed(m_settings.seed, component, -1);  // a seed no run of the component takes
  ilpsearch::Result found = exact::solveExact(model, best, deadline, options);
  found.stopped = best.stopped || (!found.proven && ilpsearch::Clock::now() > deadline);
  keepBetter(best, std::move(found));
}

void FastSolver::restart(const IlpModel& model, int component, ilpsearch::Result& best,
                         ilpsearch::Clock::time_point deadline) const {
  const double tolerance = 1e-9;
  const ilpsearch::Annealing annealing(model);
  const long moves = kRestartMovesPerNode * model.nodeCount();
  int agreeing = 0;
  for (int k = 0; k < kMostRestartsOfUnproven && agreeing < kAgreeingRestarts; ++k) {
    if (ilpsearch::Clock::now() > deadline) return;  // the limit ended the planned effort
    // Seeds that no planned run, further run or exact step of the component takes.
    ilpsearch::Result run = annealing.anneal(mixSeed(m_settings.seed, component, -2 - k), moves, deadline);
    run.proven = provenByZero(model, run);
    run.stopped = best.stopped || run.stopped;
    agreeing = std::fabs(run.objective - best.objective) <= tolerance ? agreeing + 1 : 0;
    keepBetter(best, std::move(run));
  }
}

std::vector<Task> FastSolver::roundOfRuns(const std::vector<const IlpModel*>& models, const std::vector<Task>& planned,
                                          const std::vector<ilpsearch::Result>& best, long growth,
                                          std::vector<int>& nextRun) const {
  std::vector<Task> runs;
  for (const Task& run : planned) {
    const bool open = !best[run.component].proven && models[run.component]->nodeCount() > 0;
    if (run.run != 0 || !open) continue;
    runs.push_back({run.component, 0, run.size, run.moves * growth, run.exact});
  }
  std::stable_sort(runs.begin(), runs.end(), [](const Task& a, const Task& b) { return a.size > b.size; });
  for (std::size_t k = runs.size(); k > 0 && runs.size() < (std::size_t)m_settings.threads; ++k) {
    runs.push_back(runs[k % runs.size()]);
  }
  for (Task& run : runs) run.run = nextRun[run.component]++;
  return runs;
}

void FastSolver::searchUntil(const std::vector<const IlpModel*>& models, const std::vector<Task>& planned,
                             std::vector<ilpsearch::Result>& best, ilpsearch::Clock::time_point deadline) const {
  std::vector<int> nextRun(models.size(), 0);
  for (const Task& run : planned) nextRun[run.component] = std::max(nextRun[run.component], run.run + 1);
  for (int round = 1; ilpsearch::Clock::now() < deadline; ++round) {
    const long growth = 1L << std::min(round / 2, kMostDoublings);
    const std::vector<Task> runs = roundOfRuns(models, planned, best, growth, nextRun);
    if (runs.empty()) return;
    const bool reheat = round % 2 == 1;
    std::vector<ilpsearch::Result> results(runs.size());
    runInParallel(runs.size(), m_settings.threads, [&](std::size_t k) {
      const Task& run = runs[k];
      const IlpModel& model = *models[run.component];
      const std::uint64_t seed = mixSeed(m_settings.seed, run.component, run.run);
      ilpsearch::Result result =
          reheat ? ilpsearch::reanneal(model, best[run.component], kReheatTemperature, seed, run.moves, deadline)
                 : ilpsearch::anneal(model, seed, run.moves, deadline);
      if (run.exact) result = ilpsearch::branchAndBound(model, result, kExactBranchBudget * growth, deadline);
      results[k] = std::move(result);
    });
    for (std::size_t k = 0; k < runs.size(); ++k) {
      results[k].stopped = false;  // the limit ends these runs by design; the planned ones were done
      keepBetter(best[runs[k].component], std::move(results[k]));
    }
  }
}

std::vector<Solution> FastSolver::solveAll(const std::vector<const IlpModel*>& models) {
  return solveShare(models, std::vector<bool>(models.size(), true));
}

// The runs are planned for all the models, as one process would plan them, and only those of the
// shared models are made: a model's runs and seeds never depend on where it is solved.
std::vector<Solution> FastSolver::solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share) {
  const ilpsearch::Clock::time_point until = limitDeadline(m_settings);
  std::vector<Task> planned;
  for (int c = 0; c < (int)models.size(); ++c) {
    for (const Task& run : plannedRuns(c, models[c]->nodeCount(), models[c]->variables.size())) planned.push_back(run);
  }
  for (const Task& run : extraRuns(planned, m_settings.threads)) planned.push_back(run);
  std::vector<Task> tasks;
  std::copy_if(planned.begin(), planned.end(), std::back_inserter(tasks), [&](const Task& run) { return share[run.component]; });
  const std::vector<std::vector<ilpsearch::Result>> results = runTasks(models, tasks, until);
  std::vector<ilpsearch::Result> best(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) {
    if (share[c]) best[c] = bestOfRuns(*models[c], results[c]);
  }
  improveAllUnproven(models, share, best, until);
  // A limit beyond the clock's reach is none: the planned runs are the whole search.
  if (until != ilpsearch::Clock::time_point::max()) searchUntil(models, tasks, best, until);
  std::vector<Solution> solutions(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) {
    if (share[c]) solutions[c] = solutionOf(best[c]);
  }
  return solutions;
}

std::vector<std::vector<Task>> FastSolver::extraRunsOf(const ComponentModels& components) const {
  const std::size_t count = (std::size_t)components.count();
  std::vector<std::vector<Task>> extra(count);
  if (m_settings.threads <= 1) return extra;  // one thread is never idle while runs are left
  std::vector<std::size_t> variables(count);
  runInParallel(count, m_settings.threads, [&](std::size_t c) { variables[c] = components.variableCount((int)c); });
  std::vector<Task> planned;
  for (int c = 0; c < (int)count; ++c) {
    for (const Task& run : plannedRuns(c, components.nodeCount(c), variables[c])) planned.push_back(run);
  }
  for (const Task& run : extraRuns(planned, m_settings.threads)) extra[run.component].push_back(run);
  return extra;
}

void FastSolver::solveEach(ComponentModels& components) {
  if (limitDeadline(m_settings) != ilpsearch::Clock::time_point::max()) {
    solveAllAtOnce(components, m_settings.threads,
                   [this](const std::vector<const IlpModel*>& models, const std::vector<bool>& share) {
                     return solveShare(models, share);
                   });
    return;
  }
  const std::vector<std::vector<Task>> extra = extraRunsOf(components);
  std::vector<int> bySize;
  for (int c = 0; c < components.count(); ++c) {
    if (components.isShared(c)) bySize.push_back(c);
  }
  std::stable_sort(bySize.begin(), bySize.end(),
                   [&](int a, int b) { return components.nodeCount(a) > components.nodeCount(b); });
  // Per component its planned runs as one step, then each further run as a step of its own, so
  // that idle threads make the further runs of a large component beside its planned ones.
  std::vector<RunStep> steps;
  std::vector<ComponentRuns> runs((std::size_t)components.count());
  for (const int c : bySize) {
    steps.push_back({c, -1});
    for (int k = 0; k < (int)extra[c].size(); ++k) steps.push_back({c, k});
    runs[c].stepsLeft = 1 + (int)extra[c].size();
  }
  runInParallel(steps.size(), m_settings.threads, [&](std::size_t k) {
    const RunStep& step = steps[k];
    ComponentRuns& component = runs[step.component];
    const IlpModel& model = startRuns(components, step.component, extra[step.component], component);
    const auto makeRun = [&](const Task& run) {
      const std::uint64_t seed = mixSeed(m_settings.seed, run.component, run.run);
      component.results[run.run] = runOf(model, run, seed, kExactBranchBudget, ilpsearch::Clock::time_point::max());
    };
    if (step.extraRun < 0) {
      for (const Task& run : component.planned) makeRun(run);
    } else {
      makeRun(extra[step.component][step.extraRun]);
    }
    if (!endStep(component)) return;
    ilpsearch::Result best = bestOfRuns(model, component.results);
    improveUnproven(model, step.component, best, ilpsearch::Clock::time_point::max());
    components.take(step.component, model, solutionOf(best));
    component.model.reset();
    countSolved(m_settings);
  });
}

const IlpModel& FastSolver::startRuns(const ComponentModels& components, int c, const std::vector<Task>& extra,
                                      ComponentRuns& runs) {
  const std::lock_guard<std::mutex> lock(runs.mutex);
  if (!runs.model) {
    runs.model = std::make_unique<IlpModel>(components.build(c));
    runs.planned = plannedRuns(c, runs.model->nodeCount(), runs.model->variables.size());
    runs.results.resize(runs.planned.size() + extra.size());
  }
  return *runs.model;
}

bool FastSolver::endStep(ComponentRuns& runs) {
  const std::lock_guard<std::mutex> lock(runs.mutex);
  return --runs.stepsLeft == 0;
}

}  // namespace

namespace fastsolver {

bool annealedInOneRun(long nodes, std::size_t variables) {
  if (variables <= kRestartVariables) return false;
  const std::vector<Task> runs = plannedRuns(0, nodes, variables);
  return runs.size() == 1 && !runs.front().exact;
}

long movesOfOneRun(long nodes, std::size_t variables) { return plannedRuns(0, nodes, variables).front().moves; }

std::uint64_t seedOfOneRun(unsigned long seed, int component) { return mixSeed(seed, component, 0); }

Solution solutionOfRun(const IlpModel& model, ilpsearch::Result result) {
  if (provenByZero(model, result)) result.proven = true;
  return solutionOf(result);
}

}  // namespace fastsolver

std::unique_ptr<Solver> makeFastSolver(const SolverSettings& settings) { return std::make_unique<FastSolver>(settings); }
