#pragma once
// The in-process solver of a component's model: simulated annealing over masks and end-cuts in
// which every state satisfies the model's rows, and an exhaustive branch and bound that proves
// the optimum of small models.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/IlpModel.h"

namespace ilpsearch {

using Clock = std::chrono::steady_clock;

// The time point the given seconds after from, or the clock's end when that lies beyond it.
Clock::time_point deadlineAfter(double seconds, Clock::time_point from = Clock::now());

struct Result {
  std::vector<int> values;  // every variable of the model, auxiliaries completed
  double objective = 0.0;
  bool proven = false;  // the objective is the model's optimum
  double bound = 0.0;   // a lower bound of the optimum known from the search
  bool stopped = false;  // the deadline ended the search before it was done
};

// The result to keep of several runs on one model: the lowest objective; of equal ones the
// first, so that the choice does not depend on which run ended first.
const Result& bestOf(const std::vector<Result>& runs);

// One annealing run of the given number of moves. The same model, seed and moves give the same
// result unless the deadline stops the run first.
Result anneal(const IlpModel& model, std::uint64_t seed, long moves, Clock::time_point deadline);

// One annealing run from the masks and end-cuts of start (a result of anneal or reanneal on the
// same model) at the starting temperature hot, in units of the objective (a fresh run starts at
// 1): a perturbation of start rather than a new start. It ends where it found its best state, so
// its objective is never above start's.
Result reanneal(const IlpModel& model, const Result& start, double hot, std::uint64_t seed, long moves,
                Clock::time_point deadline);

// Annealing runs on one model that share its preparation (the rows each decision takes part
// in, the neighbourhoods of the moves), built once: anneal and reanneal above, for a caller that
// runs many. Each run gives the result of the free function of the same name.
class Annealing {
 public:
  explicit Annealing(const IlpModel& model);
  ~Annealing();
  Annealing(const Annealing&) = delete;
  Annealing& operator=(const Annealing&) = delete;

  Result anneal(std::uint64_t seed, long moves, Clock::time_point deadline) const;
  Result reanneal(const Result& start, double hot, std::uint64_t seed, long moves, Clock::time_point deadline) const;

 private:
  struct Prepared;
  std::unique_ptr<const Prepared> m_prepared;
};

// One annealing run of a model shared by several processes, each of which holds the model and
// one of these: the run of anneal above, of the same moves in all, made by all of them at once.
// The nodes, in breadth-first order without the busy ones (power rails), are cut into two parts
// per process, each end-cut in the part of its first node; process p owns parts 2p and 2p + 1,
// whose borders move on along the order every phase. In each of kPhases phases every process
// anneals one of its parts, the even ones in even phases, the odd ones in odd phases, along one
// schedule from hot to cold, while every decision it does not own stays frozen; then every
// process takes every process's changes (merge). Parts annealed at once are never neighbours in
// that order, so a row their changes together break is rare; merge repairs it by removing
// end-cuts, the same way on every process. Busy nodes move only in a final pass (result). The run depends on the seed and the number of
// processes only, and every process ends with the same result.
class SharedAnnealing {
 public:
  static constexpr int kPhases = 64;
  struct Change {
    std::int32_t variable;  // a decision
    std::int32_t value;     // its new value
  };

  // moves: of the whole run, as anneal would make them; process: of processes, from 0.
  SharedAnnealing(const IlpModel& model, std::uint64_t seed, long moves, int process, int processes);
  ~SharedAnnealing();
  SharedAnnealing(const SharedAnnealing&) = delete;
  SharedAnnealing& operator=(const SharedAnnealing&) = delete;

  // Anneals this process's part of the phase (0 to kPhases - 1); the decisions it changed.
  std::vector<Change> runPhase(int phase);
  // Takes the changes of every process of a phase, in process order, this one's included.
  void merge(const std::vector<Change>& changes);
  // After the last phase: the busy nodes and then the others flipped where that lowers the cost.
  Result result();
  // How many rows the merges repaired.
  int repairs() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Searches every assignment of masks and end-cuts that may beat the incumbent; proves the
// optimum unless more than nodeBudget branches are needed or the deadline passes, in which case
// the best assignment found is returned unproven. A deadline already passed searches nothing.
Result branchAndBound(const IlpModel& model, const Result& incumbent, long nodeBudget, Clock::time_point deadline);

}  // namespace ilpsearch
