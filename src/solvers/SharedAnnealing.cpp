#include <memory>
#include <utility>
#include <vector>

#include "geometry/vLibCheck.h"
#include "solvers/Annealer.h"
#include "solvers/IlpSearch.h"

namespace ilpsearch {

// The parts of a shared search: the nodes in breadth-first order without the busy ones, cut
// into parts of about equal numbers of nodes, each end-cut in the part of the first of its nodes
// in that order; busy nodes and end-cuts of busy nodes only are in none.
struct SharedAnnealing::State {
  State(const IlpModel& model, std::uint64_t seed, long moves, int process, int processes)
      : structure(model), annealer(structure, seed), moves(moves), process(process), processes(processes) {
    const int parts = 2 * processes;
    const std::vector<int> order = structure.nodeOrder(false);
    std::vector<int> partOf(structure.size(), -1);
    sweeps.resize(parts);
    decisions.resize(parts);
    for (std::size_t k = 0; k < order.size(); ++k) {
      const int v = order[k], part = (int)(k * parts / order.size());
      partOf[v] = part;
      sweeps[part].push_back(v);
      decisions[part].push_back(v);
      for (int u : structure.nearbyCuts[v]) {
        if (partOf[u] >= 0) continue;
        partOf[u] = part;
        decisions[part].push_back(u);
      }
    }
    cursors.assign(parts, 0);
    annealer.divide(std::move(partOf), seed + 0x9E3779B97F4A7C15ull * (std::uint64_t)(process + 1));
  }

  const Structure structure;
  Annealer<true> annealer;
  long moves;
  int process;
  int processes;
  std::vector<std::vector<int>> sweeps;     // per part, its nodes in breadth-first order
  std::vector<std::vector<int>> decisions;  // per part, its nodes and end-cuts
  std::vector<std::size_t> cursors;         // per part, where its sweep goes on
  int repairs = 0;
};

SharedAnnealing::SharedAnnealing(const IlpModel& model, std::uint64_t seed, long moves, int process, int processes)
    : m_state(std::make_unique<State>(model, seed, moves, process, processes)) {}

SharedAnnealing::~SharedAnnealing() = default;

std::vector<SharedAnnealing::Change> SharedAnnealing::runPhase(int phase) {
  State& state = *m_state;
  const int part = 2 * state.process + phase % 2;
  const std::vector<int>& decisions = state.decisions[part];
  std::vector<signed char> before;
  for (int v : decisions) before.push_back(state.annealer.values()[v]);
  const long perProcess = state.moves / state.processes, perPhase = perProcess / kPhases;
  state.annealer.annealPart(part, state.sweeps[part], state.cursors[part], phase * perPhase, perPhase, perProcess);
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
