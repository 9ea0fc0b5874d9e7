/*
 * Registers the solvers a run can pick by name and supplies the default ways to solve many
 * components. solveAll and solveShare call solve on each model in order. solveEach builds each
 * shared component's model only when its turn comes and hands it back with its solution.
 * solveAllAtOnce instead builds every model in parallel first, passes all of them with their share
 * marks to a single call, and takes back only the shared solutions.
 */
#include "solvers/Solver.h"

#include "run/ParallelWork.h"
#include "run/WorkCounter.h"
#include "solvers/IlpSearch.h"

namespace {

struct RegisteredSolver {
  const char* name;
  std::unique_ptr<Solver> (*make)(const SolverSettings&);
};

// Every solver a run can choose; the first is the default.
const RegisteredSolver kSolvers[] = {
    {"script", makeScriptSolver},
    {"fast", makeFastSolver},
    {"exact", makeExactSolver},
};

// This is an exact, case-sensitive match over kSolvers, so an unknown or differently cased name
// gives null, and makeSolver then returns null.
const RegisteredSolver* find(const std::string& name) {
  for (const RegisteredSolver& solver : kSolvers) {
    if (name == solver.name) return &solver;
  }
  return nullptr;
}

}  // namespace

std::vector<Solution> Solver::solveAll(const std::vector<const IlpModel*>& models) {
  std::vector<Solution> solutions;
  solutions.reserve(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) solutions.push_back(solve(*models[c], (int)c));
  return solutions;
}

std::vector<Solution> Solver::solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share) {
  // Entries of components not marked in share stay default Solutions with empty values.
  std::vector<Solution> solutions(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) {
    if (share[c]) solutions[c] = solve(*models[c], (int)c);
  }
  return solutions;
}

void Solver::solveEach(ComponentModels& components) {
  for (int c = 0; c < components.count(); ++c) {
    if (!components.isShared(c)) continue;
    const IlpModel model = components.build(c);
    components.take(c, model, solve(model, c));
  }
}

void solveAllAtOnce(ComponentModels& components, int threads, const AllModelsSolve& solveShare) {
  // Each model is held by unique_ptr so that it can be released as soon as its solution is taken.
  // After the loop, pointers still holds the addresses, but it is not read again.
  std::vector<std::unique_ptr<IlpModel>> models((std::size_t)components.count());
  // Each task writes only its own slot of models, and build may be called from any thread.
  runInParallel(models.size(), threads,
                [&](std::size_t c) { models[c] = std::make_unique<IlpModel>(components.build((int)c)); });
  std::vector<const IlpModel*> pointers;
  std::vector<bool> share;
  for (std::size_t c = 0; c < models.size(); ++c) {
    pointers.push_back(models[c].get());
    share.push_back(components.isShared((int)c));
  }
  const std::vector<Solution> solutions = solveShare(pointers, share);
  for (std::size_t c = 0; c < models.size(); ++c) {
    // Only shared components are taken, matching the empty solutions that solveShare leaves for
    // the others.
    if (share[c]) components.take((int)c, *models[c], solutions[c]);
    models[c].reset();
  }
}

void countSolved(const SolverSettings& settings) {
  if (settings.solved != nullptr) settings.solved->add();
}

std::chrono::steady_clock::time_point limitDeadline(const SolverSettings& settings) {
  // A timeLimit of zero or less means no limit. Otherwise the limit counts from limitStart, or
  // from now when that is unset.
  if (settings.timeLimit <= 0) return ilpsearch::Clock::time_point::max();
  return ilpsearch::deadlineAfter(settings.timeLimit, settings.limitStart.value_or(ilpsearch::Clock::now()));
}

std::unique_ptr<Solver> makeSolver(const std::string& name, const SolverSettings& settings) {
  const RegisteredSolver* solver = find(name);
  return solver ? solver->make(settings) : nullptr;
}

bool isSolverName(const std::string& name) { return find(name) != nullptr; }
