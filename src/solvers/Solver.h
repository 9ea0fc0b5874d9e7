#pragma once
// The solvers of a component's 0-1 program, chosen by name ("-solver"): a model goes in, the
// values of its variables come out. Storing them into the layout records is the driver's job.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/IlpModel.h"
#include "model/SolutionQuality.h"

class WorkCounter;

struct Solution {
  std::vector<int> values;  // per model variable, in model order
  // Per model variable, whether the solver named it; empty when it gave every value (as the
  // in-process solvers do). A solver's file may leave variables out.
  std::vector<bool> given;
  bool gives(int variable) const { return given.empty() || given[variable]; }
  std::string header;       // the solution's first line, as the solver wrote it
  SolutionQuality quality;  // of the values
};

// What a run tells its solver.
struct SolverSettings {
  std::string workDir = ".";  // the script solver's files live here
  int solverTimeout = 3600;   // seconds one script solver run may take
  double timeLimit = 0.0;     // seconds for all components of an in-process solver; 0: none
  // Where timeLimit counts from (the start of the colour assignment); unset: when solving starts.
  std::optional<std::chrono::steady_clock::time_point> limitStart;
  unsigned long seed = 1;     // of an in-process solver's random moves
  int threads = 1;            // of an in-process solver
  FILE* messages = stdout;    // where a solver's warnings go
  WorkCounter* solved = nullptr;  // counts the components solved, when set
};

// One more component solved, on the settings' counter if there is one; from any thread.
void countSolved(const SolverSettings& settings);

// The components of a run for a solver that solves them one at a time: a component's model is
// built when its turn comes and handed back with its solution, after which the solver drops it,
// so that the models of many components are never held at once. Processes that split a run's
// components between them each plan for all of them and solve their share only.
class ComponentModels {
 public:
  virtual ~ComponentModels() = default;
  virtual int count() const = 0;
  // What the plan of a search needs of a component, without building its model.
  virtual long nodeCount(int component) const = 0;
  virtual std::size_t variableCount(int component) const = 0;
  // Whether this process solves the component.
  virtual bool isShared(int /*component*/) const { return true; }
  // The component's model, built anew on every call; from any thread. Of a component not
  // shared, a stand-in of its size: all that a plan reads of it.
  virtual IlpModel build(int component) const = 0;
  // The solution of a shared component with the model it solves; once per shared component,
  // from any thread.
  virtual void take(int component, const IlpModel& model, const Solution& solution) = 0;
};

class Solver {
 public:
  virtual ~Solver() = default;
  // The solution of one component's model; component only names it in messages.
  virtual Solution solve(const IlpModel& model, int component) = 0;
  // One solution per model, in order; by default the models are solved one after another.
  virtual std::vector<Solution> solveAll(const std::vector<const IlpModel*>& models);
  // The solutions of the models marked in share, each the one solveAll finds for it among all
  // the models (the others are left empty): processes that split a run's models between them
  // each solve their share. By default the shared models are solved one after another.
  virtual std::vector<Solution> solveShare(const std::vector<const IlpModel*>& models, const std::vector<bool>& share);
  // Every shared component solved, each with the solution solveAll finds for it among all the
  // models; by default one after another, each model dropped once its solution is taken.
  virtual void solveEach(ComponentModels& components);
};

// The solutions of the models marked in share (as Solver::solveShare), in order.
using AllModelsSolve =
    std::function<std::vector<Solution>(const std::vector<const IlpModel*>&, const std::vector<bool>& share)>;
// Every component's model built (on the given threads), then the shared ones solved together,
// for a search that needs all the models at once; each model is dropped once its solution is
// taken.
void solveAllAtOnce(ComponentModels& components, int threads, const AllModelsSolve& solveShare);

// The end of the settings' time limit; the clock's end when there is none.
std::chrono::steady_clock::time_point limitDeadline(const SolverSettings& settings);

// The solver registered under name, or null when there is none.
std::unique_ptr<Solver> makeSolver(const std::string& name, const SolverSettings& settings);
bool isSolverName(const std::string& name);

std::unique_ptr<Solver> makeScriptSolver(const SolverSettings& settings);
std::unique_ptr<Solver> makeFastSolver(const SolverSettings& settings);
std::unique_ptr<Solver> makeExactSolver(const SolverSettings& settings);
