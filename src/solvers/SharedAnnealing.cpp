#include <memory>
#include <utility>
#include <vector>

#include "geometry/vLibCheck.h"
#include "solvers/Annealer.h"
#include "solvers/IlpSearch.h"

namespace ilpsearch {

// The nodes of a shared search in breadth-first order without the busy ones, each followed by
// the end-cuts of its hard rows not met before; busy nodes and end-cuts of busy nodes only are in
// no part. The order, taken as a ring, is cut into parts of about equal numbers of nodes from a
// start that moves on by 1/kPhases of the ring every phase, so that the borders between the
// parts, where moves are most often blocked by frozen decisions, are never the same twice.
struct SharedAnnealing::State {
  State(const IlpModel& model, std::uint64_t seed, long moves, int process, int processes)
      : structure(model), annealer(structure, seed), moves(moves), process(process), processes(processes),
        order(structure.nodeOrder(false)), firstDecision(order.size() + 1, 0) {
    std::vector<char> placed(structure.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
      decisions.push_back(order[k]);
      for (int u : structure.nearbyCuts[order[k]]) {
        if (placed[u]) continue;
        placed[u] = 1;
        decisions.push_back(u);
      }
      firstDecision[k + 1] = decisions.size();
    }
    annealer.reseed(seed + 0x9E3779B97F4A7C15ull * (std::uint64_t)(process + 1));
  }

  // The positions in the order of this process's part in the phase, as a range [first, last)
  // of the ring (last may pass its end).
  std::pair<std::size_t, std::size_t> partOf(int phase) const {
    const std::size_t n = order.size(), parts = 2 * (std::size_t)processes;
    const std::size_t part = 2 * (std::size_t)process + (std::size_t)phase % 2;
    const std::size_t start = (std::size_t)phase * n / kPhases;
    return {start + part * n / parts, start + (part + 1) * n / parts};
  }

  const Structure structure;
  Annealer<true> annealer;
  long moves;
  int process;
  int processes;
  std::vector<int> order;                  // the nodes in breadth-first order, without busy ones
  std::vector<int> decisions;              // each node of the order and the end-cuts after it
  std::vector<std::size_t> firstDecision;  // per position in the order, its node's place in decisions
  int repairs = 0;
};

SharedAnnealing::SharedAnnealing(const IlpModel& model, std::uint64_t seed, long moves, int process, int processes)
    : m_state(std::make_unique<State>(model, seed, moves, process, processes)) {}

SharedAnnealing::~SharedAnnealing() = default;

std::vector<SharedAnnealing::Change> SharedAnnealing::runPhase(int phase) {
  State& state = *m_state;
  const std::size_t n = state.order.size();
  std::vector<int> sweep, decisions;
  const auto [first, last] = state.partOf(phase);
  for (std::size_t position = first; position < last; ++position) {
    const std::size_t k = position % n;
    sweep.push_back(state.order[k]);
    decisions.insert(decisions.end(), state.decisions.begin() + state.firstDecision[k],
                     state.decisions.begin() + state.firstDecision[k + 1]);
  }
  std::vector<signed char> before;
  for (int v : decisions) before.push_back(state.annealer.values()[v]);
  const long perProcess = state.moves / state.processes, perPhase = perProcess / kPhases;
  state.annealer.annealPart(decisions, sweep, phase * perPhase, perPhase, perProcess);
  std::vector<Change> changes;
  for (std::size_t k = 0; k < decisions.size(); ++k) {
    const int value = state.annealer.values()[decisions[k]];
    if (value != before[k]) changes.push_back({decisions[k], value});
  }
  return changes;
}

void SharedAnnealing::merge(const std::vector<Change>& changes) { m_state->repairs += m_state->annealer.merge(changes); }

Result SharedAnnealing::result() {
  State& state = *m_state;
  Values values = state.annealer.finishShared();
  Result found = finish(state.structure.m, values, false);
  vCheck(state.structure.m.firstViolatedRow(found.values) < 0, "IlpSearch");
  return found;
}

int SharedAnnealing::repairs() const { return m_state->repairs; }

}  // namespace ilpsearch
