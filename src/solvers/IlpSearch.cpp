#include "solvers/IlpSearch.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "geometry/vLibCheck.h"
#include "run/MemoryLimit.h"
#include "solvers/Annealer.h"

namespace ilpsearch {

Clock::time_point deadlineAfter(double seconds, Clock::time_point from) {
  // Half the time left keeps the rounding of the conversion clear of the clock's end; a
  // deadline that far (about 146 years) is as good as none.
  const std::chrono::duration<double> left = Clock::time_point::max() - from;
  if (!(seconds < left.count() / 2)) return Clock::time_point::max();
  return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

namespace {

// Depth-first search over the decisions in breadth-first order of the nodes, each end-cut right
// after the last node of its rows; a branch ends as soon as a completed hard row fails or the
// cost of the completed conflicts and stitches reaches the incumbent. An incumbent that breaks a
// row bounds nothing: any assignment that satisfies the rows beats it.
class BranchAndBound {
 public:
  BranchAndBound(const Structure& structure, const Result& incumbent, bool incumbentFeasible)
      : s(structure), m_values(initialValues(structure)), m_best(incumbent.values.begin(), incumbent.values.end()),
        m_bestCost(incumbentFeasible ? incumbent.objective : std::numeric_limits<double>::infinity()),
        m_bestFeasible(incumbentFeasible) {
    orderDecisions();
    std::vector<int> position(s.size(), -1);
    for (int p = 0; p < (int)m_order.size(); ++p) position[m_order[p]] = p;
    m_rowsAt.resize(m_order.size() + 1);
    m_costsAt.resize(m_order.size() + 1);
    for (int r = 0; r < (int)s.m.rows.size(); ++r) {
      if (s.m.rowStage(r) == 0) m_rowsAt[lastPosition(r, position)].push_back(r);
    }
    for (int k = 0; k < s.auxiliaryCount(); ++k) {
      int last = -1;
      for (int v : s.inputs[k]) last = std::max(last, position[v]);
      m_costsAt[last + 1].push_back(k);
    }
  }

  // True when the search was complete. A complete search proves the optimum only when some
  // assignment satisfied the rows (bestFeasible); otherwise it proves the model infeasible.
  bool run(long budget, Clock::time_point deadline) {
    m_budget = budget;
    m_deadline = deadline;
    if (Clock::now() > deadline) return false;
    if (!settle(0, 0.0)) return true;  // nothing decided yet already fails or costs too much
    return search(0, m_fixedCost) && !m_stopped;
  }
  const Values& best() const { return m_best; }
  bool bestFeasible() const { return m_bestFeasible; }

 private:
  void orderDecisions() {
    std::vector<char> ordered(s.size(), 0);
    for (int v : s.nodeOrder()) {
      ordered[v] = 1;
      m_order.push_back(v);
      appendReadyCuts(v, ordered);
    }
    for (int u : s.cuts) {
      if (!ordered[u]) m_order.push_back(u);
    }
  }

  // End-cuts in the hard rows of node v whose rows' nodes are all ordered.
  void appendReadyCuts(int v, std::vector<char>& ordered) {
    for (const Structure::Membership& member : s.hardRows[v]) {
      for (const IlpModel::Term& term : s.m.termsOf(s.hardRowOfSlot[member.slot])) {
        const int u = term.variable;
        if (!s.isCut[u] || ordered[u] || !nodesOrdered(u, ordered)) continue;
        ordered[u] = 1;
        m_order.push_back(u);
      }
    }
  }

  bool nodesOrdered(int u, const std::vector<char>& ordered) const {
    for (const Structure::Membership& member : s.hardRows[u]) {
      for (const IlpModel::Term& term : s.m.termsOf(s.hardRowOfSlot[member.slot])) {
        const int w = term.variable;
        if (s.isNode[w] && !ordered[w]) return false;
      }
    }
    return true;
  }

  int lastPosition(int r, const std::vector<int>& position) const {
    int last = -1;
    for (const IlpModel::Term& term : s.m.termsOf(r)) last = std::max(last, position[term.variable]);
    return last + 1;
  }

  // The rows and costs completed before any decision.
  bool settle(int at, double cost) {
    for (int r : m_rowsAt[at]) {
      if (!s.holds(r, m_values)) return false;
    }
    for (int a : m_costsAt[at]) cost += s.cost(a, m_values);
    m_fixedCost = cost;
    return cost < m_bestCost - kEpsilon;
  }

  bool search(int p, double cost) {
    if (p == (int)m_order.size()) {
      m_best = m_values;
      m_bestCost = cost;
      m_bestFeasible = true;
      return true;
    }
    if (--m_budget < 0 || (m_budget % kDeadlineCheckInterval == 0 && Clock::now() > m_deadline)) m_stopped = true;
    if (m_stopped) return false;
    const int v = m_order[p];
    const int first = s.isCut[v] ? 1 : m_best[v];
    for (int value : {first, 1 - first}) {
      s.assign(m_values, v, value);
      double added = cost;
      bool holds = true;
      for (int r : m_rowsAt[p + 1]) holds = holds && s.holds(r, m_values);
      if (!holds) continue;
      for (int a : m_costsAt[p + 1]) added += s.cost(a, m_values);
      if (added < m_bestCost - kEpsilon) search(p + 1, added);
      if (m_stopped) break;
    }
    s.assign(m_values, v, 0);
    return !m_stopped;
  }

  const Structure& s;
  Values m_values;
  Values m_best;
  double m_bestCost;
  bool m_bestFeasible;
  double m_fixedCost = 0.0;
  std::vector<int> m_order;
  std::vector<std::vector<int>> m_rowsAt;   // hard rows complete once position p - 1 is decided
  std::vector<std::vector<int>> m_costsAt;  // conflicts and stitches (by number) complete then
  long m_budget = 0;
  Clock::time_point m_deadline;
  bool m_stopped = false;
};

// What one annealing run found, before its auxiliaries are completed.
struct Found {
  Values values;
  bool stopped = false;  // by the deadline
};

// A run from a fresh start; the annealer's state goes before the caller completes the values.
Found annealFresh(const Structure& structure, std::uint64_t seed, long moves, Clock::time_point deadline) {
  Annealer<false> annealer(structure, seed);
  Found found;
  found.values = annealer.run(moves, deadline);
  found.stopped = annealer.stopped();
  return found;
}

Result completed(const IlpModel& model, const Found& found) {
  Result result = finish(model, found.values, false);
  result.stopped = found.stopped;
  return result;
}

}  // namespace

const Result& bestOf(const std::vector<Result>& runs) {
  vCheck(!runs.empty(), "IlpSearch");
  const Result* best = &runs.front();
  for (const Result& run : runs) {
    if (run.objective < best->objective - kEpsilon) best = &run;
  }
  return *best;
}

struct Annealing::Prepared {
  explicit Prepared(const IlpModel& model) : structure(model) {}
  const Structure structure;
};

Annealing::Annealing(const IlpModel& model) : m_prepared(std::make_unique<const Prepared>(model)) {}

Annealing::~Annealing() = default;

Result Annealing::anneal(std::uint64_t seed, long moves, Clock::time_point deadline) const {
  return completed(m_prepared->structure.m, annealFresh(m_prepared->structure, seed, moves, deadline));
}

Result Annealing::reanneal(const Result& start, double hot, std::uint64_t seed, long moves,
                           Clock::time_point deadline) const {
  Annealer<false> annealer(m_prepared->structure, seed, start.values);
  Result result = finish(m_prepared->structure.m, annealer.run(moves, deadline, hot), false);
  result.stopped = annealer.stopped();
  return result;
}

// The structure goes before the result is completed: with the model it is most of a large
// component's memory, and the completion takes more. The scratch of its building goes back to
// the system before the annealer's state is allocated.
Result anneal(const IlpModel& model, std::uint64_t seed, long moves, Clock::time_point deadline) {
  Found found;
  {
    const Structure structure(model);
    returnFreedMemoryAfterModel(model.variables.size());
    found = annealFresh(structure, seed, moves, deadline);
  }
  return completed(model, found);
}

Result reanneal(const IlpModel& model, const Result& start, double hot, std::uint64_t seed, long moves,
                Clock::time_point deadline) {
  return Annealing(model).reanneal(start, hot, seed, moves, deadline);
}

Result branchAndBound(const IlpModel& model, const Result& incumbent, long nodeBudget, Clock::time_point deadline) {
  for (double cost : model.objective) {
    if (cost < 0) return incumbent;  // the bound needs costs that never fall
  }
  const Structure structure(model);
  BranchAndBound search(structure, incumbent, model.firstViolatedRow(incumbent.values) < 0);
  const bool complete = search.run(nodeBudget, deadline);
  Result result = finish(model, search.best(), complete && search.bestFeasible());
  result.stopped = !complete && (incumbent.stopped || Clock::now() > deadline);
  return result;
}

}  // namespace ilpsearch
