#pragma once
// The simulated annealing of a component's model and the arrangement of the model it works on,
// for the two units of the search that run it: IlpSearch.cpp (a search of its own) and
// SharedAnnealing.cpp (a search shared by several processes). Everything here is internal to
// the unit that includes it, so that each unit compiles only the annealer it runs: one unit
// holding both made the search of its own about 3 % slower (the compiler inlined less of it).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "geometry/vLibCheck.h"
#include "model/IlpModel.h"
#include "solvers/IlpSearch.h"

namespace ilpsearch {
namespace {

using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

constexpr double kInfeasible = 1e6;  // the cost of a state whose rows no 0-1 auxiliary satisfies
constexpr double kEpsilon = 1e-9;
constexpr int kDeadlineCheckInterval = 1024;
// Masks of nodes with more dependents than this (power rails) are picked for a flip less often,
// in proportion, and never flipped as part of a region: such a flip costs its whole degree.
constexpr std::size_t kBusyDegree = 32;
constexpr int kDescentRounds = 3;
constexpr double kHotTemperature = 1.0;
constexpr double kColdTemperature = 0.03;

// The values of all variables during a search: 0-1 values, kept small so that large models
// stay in the caches.
using Values = std::vector<signed char>;

// Lists of items per variable in one array, read in the search's inner loops.
template <class T>
class Lists {
 public:
  struct Range {
    const T* first;
    const T* last;
    const T* begin() const { return first; }
    const T* end() const { return last; }
    std::size_t size() const { return (std::size_t)(last - first); }
  };

  Lists() = default;
  // count lists filled by generate(emit), which calls emit(k, item) for every item of every
  // list in order. It is called twice, to count and then to fill, and must emit the same items.
  template <class Generate>
  Lists(std::size_t count, const Generate& generate) : m_start(count + 1, 0) {
    generate([this](int k, const T&) { ++m_start[k + 1]; });
    for (std::size_t k = 0; k < count; ++k) m_start[k + 1] += m_start[k];
    m_items.resize(m_start[count]);
    std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
    generate([this, &next](int k, const T& item) { m_items[next[k]++] = item; });
  }

  Range operator[](int k) const { return {m_items.data() + m_start[k], m_items.data() + m_start[k + 1]}; }
  T* begin(int k) { return m_items.data() + m_start[k]; }
  T* end(int k) { return m_items.data() + m_start[k + 1]; }
  std::size_t total() const { return m_items.size(); }

 private:
  std::vector<std::uint32_t> m_start;
  std::vector<T> m_items;
};

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// The model arranged by what depends on what. Masks and end-cuts not placed in advance are
// the decisions; rows of decisions only are hard rows; every conflict and stitch variable
// takes the smallest value its own rows allow, cycle values first (as the result check does).
// Conflict and stitch variables (the auxiliaries) and cycles go by their numbers among their
// own kind, in the variables' order, so that what the search keeps of them lies in arrays of
// their own, without gaps.
class Structure {
 public:
  // A hard row of a decision: its number among the hard rows, the decision's coefficient.
  struct Membership {
    int slot;
    int coefficient;
  };

  explicit Structure(const IlpModel& model)
      : m(model), isCut(size(), 0), isNode(size(), 0), m_ownRowStart(size() + 1, 0) {
    for (int v = 0; v < size(); ++v) {
      const IlpModel::Variable& variable = model.variables[v];
      if (variable.kind == Kind::Node) {
        nodes.push_back(v);
        isNode[v] = 1;
      }
      if (variable.kind == Kind::Cut && !variable.placedInAdvance) {
        cuts.push_back(v);
        isCut[v] = 1;
      }
      if (variable.kind == Kind::Cycle) cycles.push_back(v);
      if (IlpModel::stageOf(variable.kind) == 2) auxiliaries.push_back(v);
    }
    for (int r = 0; r < (int)model.rows.size(); ++r) {
      if (isHardRow(r)) hardRowOfSlot.push_back(r);
    }
    hardRows = Lists<Membership>(size(), [this](auto emit) { emitHardRows(emit); });
    for (int v : cuts) rowsWithNodesFirst(hardRows.begin(v), hardRows.end(v));
    removableCuts = Lists<int>(hardRowOfSlot.size(), [this](auto emit) { emitRemovableCuts(emit); });
    exclusions = Lists<int>(size(), [this](auto emit) { emitExclusions(emit); });
    const Lists<int> ownRows(size(), [this](auto emit) { emitOwnRows(emit); });
    inputs = Lists<int>(auxiliaries.size(), [&](auto emit) { emitInputs(ownRows, emit); });
    dependents = Lists<int>(size(), [this](auto emit) {
      for (int k = 0; k < auxiliaryCount(); ++k) {
        for (int v : inputs[k]) emit(v, k);
      }
    });
    cycleDependents = Lists<int>(size(), [&](auto emit) { emitCycleDependents(ownRows, emit); });
    nearbyCuts = Lists<int>(size(), [this](auto emit) { emitNearbyCuts(emit); });
    makeTables(ownRows);
  }

  int size() const { return (int)m.variables.size(); }
  int auxiliaryCount() const { return (int)auxiliaries.size(); }
  bool isDecision(int v) const { return isNode[v] || isCut[v]; }

  // The smallest 0-1 value of a cycle, conflict or stitch variable its rows allow (the cycle
  // values in values being current); false when none.
  std::pair<int, bool> smallestValue(int owner, const Values& values) const {
    int lower = 0, upper = 1;
    for (int k = m_ownRowStart[owner]; k < m_ownRowStart[owner + 1]; ++k) {
      const OwnRow& row = m_ownRows[k];
      int rest = 0;
      for (int t = row.firstInput; t < row.firstInput + row.inputCount; ++t) {
        rest += m_rowInputs[t].coefficient * values[m_rowInputs[t].variable];
      }
      const int room = row.rhs - rest;
      if (row.bindsAbove) {
        upper = std::min(upper, floorDiv(room, row.coefficient));
      } else {
        lower = std::max(lower, ceilDiv(room, row.coefficient));
      }
    }
    return {std::min(lower, 1), lower <= upper};
  }

  // Sets decision v and the values of the cycles that depend on it.
  void assign(Values& values, int v, int value) const {
    values[v] = value;
    for (int c : cycleDependents[v]) values[cycles[c]] = cycleValue(c, values);
  }

  void completeCycles(Values& values) const {
    for (int c = 0; c < (int)cycles.size(); ++c) values[cycles[c]] = cycleValue(c, values);
  }

  // The cost of auxiliary k (by its number) under the values.
  double cost(int k, const Values& values) const {
    const Table& table = m_auxiliaryTables[k];
    if (table.tabulated()) {
      const unsigned index = table.indexOf(values);
      if (!(table.feasible >> index & 1)) return kInfeasible;
      return (table.value >> index & 1) ? m_costValues[table.costIndex] : 0.0;
    }
    const std::pair<int, bool> value = smallestValue(auxiliaries[k], values);
    return value.second ? m_costValues[table.costIndex] * value.first : kInfeasible;
  }

  bool holds(int r, const Values& values) const {
    const IlpModel::Row& row = m.rows[r];
    int activity = 0;
    for (const IlpModel::Term& term : m.termsOf(r)) activity += term.coefficient * values[term.variable];
    return row.sense() == Sense::AtMost ? activity <= row.rhs() : activity >= row.rhs();
  }

  bool isBusy(int v) const { return dependents[v].size() > kBusyDegree; }

  // The nodes in breadth-first order over shared conflicts and stitches, component by component;
  // without the busy nodes when withBusy is false (they neither appear nor connect).
  std::vector<int> nodeOrder(bool withBusy = true) const {
    std::vector<char> seen(size(), 0);
    if (!withBusy) {
      for (int v : nodes) seen[v] = isBusy(v) ? 1 : 0;
    }
    std::vector<int> order;
    for (int root : nodes) {
      if (seen[root]) continue;
      seen[root] = 1;
      order.push_back(root);
      for (std::size_t next = order.size() - 1; next < order.size(); ++next) {
        for (int k : dependents[order[next]]) {
          for (int w : inputs[k]) {
            if (isNode[w] && !seen[w]) {
              seen[w] = 1;
              order.push_back(w);
            }
          }
        }
      }
    }
    return order;
  }

  const IlpModel& m;
  std::vector<int> nodes, cuts, cycles, auxiliaries;
  // Hard rows that say two end-cuts exclude each other are kept as lists of excluded end-cuts;
  // every other hard row of a decision is a membership.
  Lists<Membership> hardRows;  // per decision: its other rows of decisions only
  std::vector<int> hardRowOfSlot;
  Lists<int> removableCuts;    // per hard row: the end-cuts whose removal moves it towards holding, in term order
  Lists<int> exclusions;       // per end-cut: the end-cuts it excludes
  Lists<int> dependents;       // per decision: the numbers of the conflicts and stitches it affects
  Lists<int> inputs;           // per auxiliary number: the decisions it depends on
  Lists<int> cycleDependents;  // per decision: the numbers of the cycles whose rows hold it
  Lists<int> nearbyCuts;       // per node: the end-cuts in its hard rows, in the order of the rows
  std::vector<char> isCut;
  std::vector<char> isNode;

 private:
  template <class Emit>
  void emitNearbyCuts(const Emit& emit) const {
    std::vector<int> listedFor(size(), -1);  // the node whose list last took the end-cut
    for (int v : nodes) {
      for (const Membership& member : hardRows[v]) {
        for (const IlpModel::Term& term : m.termsOf(hardRowOfSlot[member.slot])) {
          const int u = term.variable;
          if (!isCut[u] || listedFor[u] == v) continue;
          listedFor[u] = v;
          emit(v, u);
        }
      }
    }
  }

  // Whether the row is e_a + e_b <= 1 for two end-cuts still to be decided (a hard row).
  bool isExclusion(int r) const {
    const IlpModel::Row& row = m.rows[r];
    const IlpModel::TermRange term = m.termsOf(r);
    if (term.size() != 2 || row.sense() != Sense::AtMost || row.rhs() != 1) return false;
    return term[0].coefficient == 1 && term[1].coefficient == 1 && isCut[term[0].variable] &&
           isCut[term[1].variable] && term[0].variable != term[1].variable;
  }

  bool isHardRow(int r) const { return m.rowStage(r) == 0 && !isExclusion(r); }

  // Every term of every hard row, slot by slot.
  template <class Emit>
  void emitHardRows(const Emit& emit) const {
    for (int slot = 0; slot < (int)hardRowOfSlot.size(); ++slot) {
      for (const IlpModel::Term& term : m.termsOf(hardRowOfSlot[slot])) emit(term.variable, Membership{slot, term.coefficient});
    }
  }

  // The end-cuts of each hard row that bring its activity back towards its bound when removed.
  template <class Emit>
  void emitRemovableCuts(const Emit& emit) const {
    for (int slot = 0; slot < (int)hardRowOfSlot.size(); ++slot) {
      const bool atMost = m.rows[hardRowOfSlot[slot]].sense() == Sense::AtMost;
      for (const IlpModel::Term& term : m.termsOf(hardRowOfSlot[slot])) {
        const bool lowers = atMost == (term.coefficient > 0);
        if (isCut[term.variable] && lowers) emit(slot, term.variable);
      }
    }
  }

  template <class Emit>
  void emitExclusions(const Emit& emit) const {
    for (int r = 0; r < (int)m.rows.size(); ++r) {
      if (!isExclusion(r)) continue;
      const int a = m.termsOf(r)[0].variable, b = m.termsOf(r)[1].variable;
      emit(a, b);
      emit(b, a);
    }
  }

  // The rows that give each cycle, conflict and stitch variable its value: the rows of its stage
  // in which it appears; every such row has exactly one.
  template <class Emit>
  void emitOwnRows(const Emit& emit) const {
    for (int r = 0; r < (int)m.rows.size(); ++r) {
      const int stage = m.rowStage(r);
      if (stage == 0) continue;
      int owners = 0;
      for (const IlpModel::Term& term : m.termsOf(r)) {
        const int v = term.variable;
        if (IlpModel::stageOf(m.variables[v].kind) != stage) continue;
        emit(v, r);
        ++owners;
      }
      vCheck(owners == 1, "IlpSearch");
    }
  }

  // An end-cut's rows with its nodes first: they are the cheap ones to find unsatisfiable.
  void rowsWithNodesFirst(Membership* first, Membership* last) const {
    std::stable_partition(first, last, [this](const Membership& member) {
      for (const IlpModel::Term& term : m.termsOf(hardRowOfSlot[member.slot])) {
        if (isNode[term.variable]) return true;
      }
      return false;
    });
  }

  // An own row of a cycle, conflict or stitch variable: coefficient × value, against
  // rhs − the inputs' part, bounds the value from above or from below.
  struct OwnRow {
    int firstInput;
    int inputCount;
    int rhs;
    int coefficient;
    bool bindsAbove;
  };
  // A cycle, conflict or stitch variable whose rows hold a few other variables only: its smallest
  // value and whether it has one, for every combination of their values, so that its cost is a
  // lookup. The values of cycles are kept current during a search.
  // A table of fewer inputs repeats its first input in the free places, and the combinations
  // that this makes reachable get the bits of their own inputs' part, so that every lookup
  // reads the same number of values.
  // An auxiliary's table also holds its cost, as an index into the model's few distinct costs,
  // so that the search reads one small record per auxiliary.
  static constexpr int kTableInputs = 4;
  struct Table {
    int inputs[kTableInputs] = {-1, -1, -1, -1};  // -1 first: no table
    std::uint16_t value = 0;     // bit k: the smallest value for input combination k
    std::uint16_t feasible = 0;  // bit k: combination k allows a 0-1 value
    std::uint32_t costIndex = 0;  // into m_costValues; auxiliaries only
    bool tabulated() const { return inputs[0] >= 0; }
    unsigned indexOf(const Values& values) const {
      unsigned index = 0;
      for (int k = 0; k < kTableInputs; ++k) index |= (unsigned)values[inputs[k]] << k;
      return index;
    }
  };
  std::vector<Table> m_auxiliaryTables;  // by auxiliary number
  std::vector<Table> m_cycleTables;      // by cycle number
  std::vector<double> m_costValues;      // the distinct costs of the auxiliaries

  // Compiles the own rows of every cycle and auxiliary, in the order of the variables, and
  // tabulates those that have few enough inputs. A tabulated variable's value is a lookup: its
  // own rows, most of the structure's memory otherwise, go as soon as its table is made.
  void makeTables(const Lists<int>& ownRows) {
    Values scratch(size(), 0);
    std::vector<int> direct;
    m_auxiliaryTables.assign(auxiliaries.size(), Table{});
    m_cycleTables.assign(cycles.size(), Table{});
    std::map<double, std::uint32_t> costIndex;
    std::size_t nextAuxiliary = 0, nextCycle = 0;
    for (int v = 0; v < size(); ++v) {
      compileOwnRows(v, ownRows);
      Table* table = nullptr;
      if (nextAuxiliary < auxiliaries.size() && auxiliaries[nextAuxiliary] == v) {
        table = &m_auxiliaryTables[nextAuxiliary++];
        const auto known = costIndex.emplace(m.objective[v], (std::uint32_t)m_costValues.size());
        if (known.second) m_costValues.push_back(m.objective[v]);
        table->costIndex = known.first->second;
      } else if (nextCycle < cycles.size() && cycles[nextCycle] == v) {
        table = &m_cycleTables[nextCycle++];
      }
      if (table != nullptr && tabulate(v, *table, scratch, direct)) dropOwnRows(v);
    }
  }

  // Tabulates a into table when its own rows hold few enough variables; true when it has a
  // table now. scratch: all zero, and left so; direct: a buffer.
  bool tabulate(int a, Table& table, Values& scratch, std::vector<int>& direct) {
    direct.clear();
    for (int k = m_ownRowStart[a]; k < m_ownRowStart[a + 1]; ++k) {
      const OwnRow& row = m_ownRows[k];
      for (int t = row.firstInput; t < row.firstInput + row.inputCount; ++t) direct.push_back(m_rowInputs[t].variable);
    }
    std::sort(direct.begin(), direct.end());
    direct.erase(std::unique(direct.begin(), direct.end()), direct.end());
    if (direct.empty() || (int)direct.size() > kTableInputs) return false;
    const unsigned own = (1u << direct.size()) - 1;  // the bits of the table's own inputs
    for (int k = 0; k < kTableInputs; ++k) table.inputs[k] = direct[k < (int)direct.size() ? k : 0];
    for (unsigned index = 0; index <= own; ++index) {
      for (std::size_t k = 0; k < direct.size(); ++k) scratch[direct[k]] = (signed char)(index >> k & 1);
      const std::pair<int, bool> smallest = smallestValue(a, scratch);
      table.value |= (std::uint16_t)(smallest.first << index);
      table.feasible |= (std::uint16_t)((smallest.second ? 1 : 0) << index);
    }
    for (unsigned index = own + 1; index < (1u << kTableInputs); ++index) {
      table.value |= (std::uint16_t)((table.value >> (index & own) & 1) << index);
      table.feasible |= (std::uint16_t)((table.feasible >> (index & own) & 1) << index);
    }
    for (int v : direct) scratch[v] = 0;
    return true;
  }

  // The value of cycle c (by its number).
  int cycleValue(int c, const Values& values) const {
    const Table& table = m_cycleTables[c];
    return table.tabulated() ? (table.value >> table.indexOf(values) & 1) : smallestValue(cycles[c], values).first;
  }

  std::vector<int> m_ownRowStart;  // per variable, into m_ownRows; one more at the end
  std::vector<OwnRow> m_ownRows;
  std::vector<IlpModel::Term> m_rowInputs;

  // Drops the own rows of v, the last variable compiled.
  void dropOwnRows(int v) {
    if (m_ownRowStart[v] == m_ownRowStart[v + 1]) return;
    m_rowInputs.resize(m_ownRows[m_ownRowStart[v]].firstInput);
    m_ownRows.resize(m_ownRowStart[v]);
    m_ownRowStart[v + 1] = m_ownRowStart[v];
  }

  // Per conflict and stitch variable, the decisions its rows hold, directly or through cycles.
  template <class Emit>
  void emitInputs(const Lists<int>& ownRows, const Emit& emit) const {
    std::vector<int> found;
    for (int k = 0; k < auxiliaryCount(); ++k) {
      found.clear();
      for (int r : ownRows[auxiliaries[k]]) addInputs(r, auxiliaries[k], found, ownRows);
      sortUnique(found);
      for (int v : found) emit(k, v);
    }
  }

  template <class Emit>
  void emitCycleDependents(const Lists<int>& ownRows, const Emit& emit) const {
    std::vector<int> found;
    for (int c = 0; c < (int)cycles.size(); ++c) {
      found.clear();
      for (int r : ownRows[cycles[c]]) {
        for (const IlpModel::Term& term : m.termsOf(r)) {
          if (isDecision(term.variable)) found.push_back(term.variable);
        }
      }
      sortUnique(found);
      for (int v : found) emit(v, c);
    }
  }

  static void sortUnique(std::vector<int>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }

  // The own rows of v with v's term taken out, as smallestValue reads them.
  void compileOwnRows(int v, const Lists<int>& ownRows) {
    for (int r : ownRows[v]) {
      const IlpModel::Row& row = m.rows[r];
      OwnRow own{(int)m_rowInputs.size(), 0, row.rhs(), 0, false};
      for (const IlpModel::Term& term : m.termsOf(r)) {
        if (term.variable == v) {
          own.coefficient = term.coefficient;
        } else {
          m_rowInputs.push_back(term);
        }
      }
      own.inputCount = (int)m_rowInputs.size() - own.firstInput;
      own.bindsAbove = (row.sense() == Sense::AtMost) == (own.coefficient > 0);
      m_ownRows.push_back(own);
    }
    m_ownRowStart[v + 1] = (int)m_ownRows.size();
  }

  void addInputs(int r, int owner, std::vector<int>& found, const Lists<int>& ownRows) const {
    for (const IlpModel::Term& term : m.termsOf(r)) {
      const int v = term.variable;
      if (isDecision(v)) found.push_back(v);
      if (v != owner && m.variables[v].kind == Kind::Cycle) {
        for (int own : ownRows[v]) addInputs(own, v, found, ownRows);
      }
    }
  }
};

Result finish(const IlpModel& model, const Values& found, bool proven) {
  std::vector<int> values(found.begin(), found.end());
  model.completeAuxiliaries(values);
  Result result;
  result.objective = model.objectiveValue(values);
  result.values = std::move(values);
  result.proven = proven;
  return result;
}

// The starting values: end-cuts placed in advance at 1, the cycles they close, everything else at 0.
Values initialValues(const Structure& s) {
  Values values(s.size(), 0);
  for (int v = 0; v < (int)values.size(); ++v) values[v] = s.m.variables[v].placedInAdvance ? 1 : 0;
  s.completeCycles(values);
  return values;
}

// Simulated annealing. A move starts at the next node of a breadth-first sweep and flips its
// mask, places or removes one of its end-cuts, or flips a small connected region of masks around
// it; end-cuts that the move makes impossible are removed and end-cuts next to a flipped mask
// that now pay are placed, so every state satisfies the hard rows.
//
// A partial annealer (kPartial) serves a search shared by several processes: its moves start at
// the nodes of one part and may change only the decisions of that part (the movable ones); a
// move that would change any other is infeasible, and end-cuts of other parts are never placed.
// The annealer of a search of its own has no such check on its moves.
template <bool kPartial>
class Annealer {
 public:
  Annealer(const Structure& structure, std::uint64_t seed) : Annealer(structure, seed, Blank{}) {
    construct();
    computeCosts();
  }

  // Starts from the masks and end-cuts of start, a state that satisfies the hard rows.
  Annealer(const Structure& structure, std::uint64_t seed, const std::vector<int>& start)
      : Annealer(structure, seed, Blank{}) {
    for (int v = 0; v < s.size(); ++v) {
      if (s.isDecision(v)) m_values[v] = (signed char)start[v];
    }
    s.completeCycles(m_values);
    computeActivities();
    computeCosts();
  }

  // Masks in breadth-first order, each taking the cheaper value for the conflicts and stitches
  // whose masks are all set (ties at random); then end-cuts wherever they pay.
  void construct() {
    std::vector<int> unset(s.auxiliaryCount(), 0);
    for (int k = 0; k < s.auxiliaryCount(); ++k) {
      for (int v : s.inputs[k]) unset[k] += s.isNode[v];
    }
    for (int v : s.nodeOrder()) {
      double cost[2] = {0.0, 0.0};
      for (int value : {0, 1}) {
        s.assign(m_values, v, value);
        for (int k : s.dependents[v]) {
          if (unset[k] == 1) cost[value] += s.cost(k, m_values);
        }
      }
      const bool tie = std::fabs(cost[0] - cost[1]) <= kEpsilon;
      s.assign(m_values, v, tie ? (int)(m_random() & 1) : cost[1] < cost[0] ? 1 : 0);
      for (int k : s.dependents[v]) --unset[k];
    }
    computeActivities();
    placePayingCuts();
  }

  void placePayingCuts() {
    for (int u : s.cuts) {
      begin();
      placeIfItPays(u);
    }
  }

  void computeCosts() {
    m_total = 0.0;
    for (int k = 0; k < s.auxiliaryCount(); ++k) {
      m_auxiliaries[k].cost = s.cost(k, m_values);
      m_total += m_auxiliaries[k].cost;
    }
  }

  // hot: the starting temperature, in units of the objective; it falls to kColdTemperature.
  Values run(long moves, Clock::time_point deadline, double hot = kHotTemperature) {
    if (s.nodes.empty()) return m_values;
    const double cold = kColdTemperature;
    double temperature = hot;
    Values best = m_values;
    double bestTotal = m_total;
    long lastSnapshot = 0;
    const long snapshotGap = std::max<long>(1, (long)(s.nodes.size() + s.cuts.size()) / 8);
    for (long i = 0; i < moves; ++i) {
      if (i % kDeadlineCheckInterval == 0) {
        if (Clock::now() > deadline) {
          m_stopped = true;
          break;
        }
        temperature = hot * std::pow(cold / hot, (double)i / (double)moves);
      }
      step(temperature);
      if (m_total < bestTotal - kEpsilon && i - lastSnapshot >= snapshotGap) {
        best = m_values;
        bestTotal = m_total;
        lastSnapshot = i;
      }
    }
    descend();
    return m_total < bestTotal - kEpsilon ? m_values : best;
  }

  // Whether the deadline ended a run before all its moves were made.
  bool stopped() const { return m_stopped; }

  // What a partial annealer adds (see the class comment).

  void reseed(std::uint64_t seed) { m_random.seed(seed); }

  // The moves first to first + count of a schedule of total moves that cools from
  // kHotTemperature to kColdTemperature, starting at the nodes of sweep in turn and changing
  // only the given decisions. The run ends where its moves leave it.
  void annealPart(const std::vector<int>& decisions, const std::vector<int>& sweep, long first, long count,
                  long total) {
    if (sweep.empty()) return;
    m_movable.resize(s.size(), 0);
    for (int v : decisions) m_movable[v] = 1;
    m_allMovable = false;
    m_sweep = sweep;
    m_cursor = 0;
    double temperature = kHotTemperature;
    for (long i = 0; i < count; ++i) {
      if (i % kDeadlineCheckInterval == 0) {
        temperature = kHotTemperature * std::pow(kColdTemperature / kHotTemperature, (double)(first + i) / (double)total);
      }
      step(temperature);
    }
    m_allMovable = true;
    for (int v : decisions) m_movable[v] = 0;
  }

  // Sets the decisions the given changes name (every process's of a phase, this one's included,
  // in the same order on every process), then makes every hard row and exclusion of a changed
  // decision hold again by removing end-cuts: two parts annealed at once may each satisfy a row
  // that their changes together break. Returns how many rows needed a repair.
  int merge(const std::vector<SharedAnnealing::Change>& changes) {
    begin();
    for (const SharedAnnealing::Change& change : changes) {
      if (m_values[change.variable] != change.value) set(change.variable, change.value);
    }
    int repaired = 0;
    for (const SharedAnnealing::Change& change : changes) {
      const int v = change.variable;
      for (const Structure::Membership& member : s.hardRows[v]) {
        if (holds(member.slot)) continue;
        ++repaired;
        vCheck(repair(member, -1), "IlpSearch");
      }
      if (s.isCut[v] && m_values[v] == 1 && m_blockers[v] > 0) {
        ++repaired;
        set(v, 0);
      }
    }
    commit(pendingDelta());
    return repaired;
  }

  // The end of a shared search: the busy nodes flipped where that lowers the cost, then single
  // flips of the other nodes that lower it.
  Values finishShared() {
    m_sweep = s.nodeOrder();
    descend(true);
    descend();
    return m_values;
  }

  const Values& values() const { return m_values; }

 private:
  struct Blank {};
  Annealer(const Structure& structure, std::uint64_t seed, Blank)
      : s(structure), m_random(seed), m_values(initialValues(structure)), m_auxiliaries(structure.auxiliaryCount()),
        m_hard(structure.hardRowOfSlot.size()), m_blockers(structure.size(), 0), m_considered(structure.size(), 0) {}

  void step(double temperature) {
    begin();
    const unsigned kind = m_random() % 100;
    bool feasible;
    const int here = m_sweep[m_cursor];
    if (++m_cursor == m_sweep.size()) m_cursor = 0;
    if (kind < 80 || s.cuts.empty()) {
      if (s.dependents[here].size() > kBusyDegree && m_random() % s.dependents[here].size() >= kBusyDegree) return;
      feasible = flipNode(here);
    } else if (kind < 95) {
      const Lists<int>::Range nearby = s.nearbyCuts[here];
      feasible = toggleCut(nearby.size() > 0 ? nearby.begin()[m_random() % nearby.size()] : randomOf(s.cuts));
    } else {
      feasible = flipRegion(here, 2 + (int)(m_random() % 8));
    }
    if constexpr (kPartial) feasible = feasible && !m_frozenChanged;
    const double delta = feasible ? pendingDelta() : kInfeasible;
    const bool accept = delta < kInfeasible / 2 &&
                        (delta <= kEpsilon || m_unit(m_random) < std::exp(-delta / temperature));
    accept ? commit(delta) : rollback();
  }

  // Single mask flips that lower the cost, in the order of the sweep, for a few rounds: of the
  // nodes that are not busy, or of the busy ones only.
  void descend(bool busyNodes = false) {
    for (int round = 0; round < kDescentRounds; ++round) {
      bool improved = false;
      for (int v : m_sweep) {
        if (s.isBusy(v) != busyNodes) continue;
        begin();
        const double delta = flipNode(v) ? pendingDelta() : kInfeasible;
        if (delta < -kEpsilon) {
          commit(delta);
          improved = true;
        } else {
          rollback();
        }
      }
      if (!improved) break;
    }
  }

  int randomOf(const std::vector<int>& list) { return list[m_random() % list.size()]; }

  bool flipNode(int v) {
    set(v, 1 - m_values[v]);
    for (const Structure::Membership& member : s.hardRows[v]) {
      if (!repair(member, v)) return false;
    }
    for (int u : s.nearbyCuts[v]) placeIfItPays(u);
    return true;
  }

  bool toggleCut(int u) {
    if (m_values[u] == 1) {
      set(u, 0);
      return true;
    }
    set(u, 1);
    if (m_blockers[u] > 0) {
      for (int w : s.exclusions[u]) {
        if (m_values[w] == 1) set(w, 0);
      }
    }
    for (const Structure::Membership& member : s.hardRows[u]) {
      if (!repair(member, u)) return false;
    }
    return true;
  }

  // Flips the masks of up to count nodes reached from start through shared conflicts and stitches.
  bool flipRegion(int start, int count) {
    std::vector<int>& region = m_region;
    region.assign(1, start);
    for (std::size_t next = 0; next < region.size() && (int)region.size() < count; ++next) {
      for (int k : s.dependents[region[next]]) {
        for (int v : s.inputs[k]) {
          if ((int)region.size() < count && s.isNode[v] && s.dependents[v].size() <= kBusyDegree && mayMove(v) &&
              std::find(region.begin(), region.end(), v) == region.end()) {
            region.push_back(v);
          }
        }
      }
    }
    for (int v : region) {
      if (!flipNode(v)) return false;
    }
    return true;
  }

  // Makes the hard row hold again by removing placed end-cuts other than keep; false when it cannot.
  bool repair(const Structure::Membership& member, int keep) {
    for (int u : s.removableCuts[member.slot]) {
      if (holds(member.slot)) return true;
      if (u != keep && m_values[u] == 1) set(u, 0);
    }
    return holds(member.slot);
  }

  bool holds(int slot) const { return m_hard[slot].allows(m_hard[slot].activity); }

  // Whether every hard row of end-cut u still holds once u is placed.
  bool placeable(int u) const {
    if (m_blockers[u] > 0) return false;
    for (const Structure::Membership& member : s.hardRows[u]) {
      const HardRow& row = m_hard[member.slot];
      if (!row.allows(row.activity + member.coefficient)) return false;
    }
    return true;
  }

  // Places end-cut u (one still to be decided) when its rows allow it and it lowers the cost of
  // what depends on it.
  void placeIfItPays(int u) {
    if (m_values[u] == 1 || m_considered[u] == m_epoch || !mayMove(u)) return;
    m_considered[u] = m_epoch;
    if (!placeable(u)) return;
    double gain = 0.0;
    s.assign(m_values, u, 1);
    for (int a : s.dependents[u]) gain += s.cost(a, m_values);
    s.assign(m_values, u, 0);
    for (int a : s.dependents[u]) gain -= s.cost(a, m_values);
    if (gain < -kEpsilon) set(u, 1);
  }

  void begin() {
    ++m_epoch;
    m_changes.clear();
    m_touched.clear();
    if constexpr (kPartial) m_frozenChanged = false;
  }

  // Whether a move may change decision v: always, unless a partial annealer holds it frozen.
  bool mayMove(int v) const {
    if constexpr (kPartial) {
      return m_allMovable || m_movable[v];
    } else {
      return true;
    }
  }

  void set(int v, int value) {
    if constexpr (kPartial) m_frozenChanged = m_frozenChanged || !mayMove(v);
    m_changes.emplace_back(v, m_values[v]);
    write(v, value);
    for (int k : s.dependents[v]) {
      if (m_auxiliaries[k].stamp == m_epoch) continue;
      m_auxiliaries[k].stamp = m_epoch;
      m_touched.push_back(k);
    }
  }

  double pendingDelta() {
    double delta = 0.0;
    m_newCost.clear();
    for (int k : m_touched) {
      m_newCost.push_back(s.cost(k, m_values));
      delta += m_newCost.back() - m_auxiliaries[k].cost;
    }
    return delta;
  }

  void commit(double delta) {
    for (std::size_t n = 0; n < m_touched.size(); ++n) m_auxiliaries[m_touched[n]].cost = m_newCost[n];
    m_total += delta;
  }

  void rollback() {
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) write(change->first, change->second);
  }

  // Sets a decision, keeping the activities of its hard rows. It runs on every change of every
  // move, with what it calls inlined (flatten): in this header the compiler had stopped inlining
  // the assignment on its own, 1 % more instructions in a whole run.
  [[gnu::flatten]] void write(int v, int value) {
    const int change = value - m_values[v];
    s.assign(m_values, v, value);
    for (const Structure::Membership& member : s.hardRows[v]) m_hard[member.slot].activity += member.coefficient * change;
    for (int w : s.exclusions[v]) m_blockers[w] += change;
  }

  void computeActivities() {
    for (int slot = 0; slot < (int)m_hard.size(); ++slot) {
      const int r = s.hardRowOfSlot[slot];
      const IlpModel::Row& row = s.m.rows[r];
      const bool atMost = row.sense() == Sense::AtMost;
      int activity = 0;
      for (const IlpModel::Term& term : s.m.termsOf(r)) activity += term.coefficient * m_values[term.variable];
      m_hard[slot] = {activity, atMost ? INT_MIN : row.rhs(), atMost ? row.rhs() : INT_MAX};
    }
    for (int u : s.cuts) {
      for (int w : s.exclusions[u]) m_blockers[w] += m_values[u];
    }
  }

  const Structure& s;
  // Moves start at the nodes in breadth-first order, round after round: consecutive moves work
  // on neighbouring variables, which keeps large models in the caches.
  std::vector<int> m_sweep = s.nodeOrder();
  std::size_t m_cursor = 0;
  std::mt19937_64 m_random;
  std::uniform_real_distribution<double> m_unit{0.0, 1.0};
  Values m_values;
  // What a move reads and writes of a conflict or stitch variable, side by side.
  struct AuxiliaryState {
    double cost = 0.0;
    unsigned stamp = 0;  // the move that last touched it
  };
  std::vector<AuxiliaryState> m_auxiliaries;  // by auxiliary number
  // A hard row's activity under the current values and the range in which the row holds.
  struct HardRow {
    int activity;
    int low;
    int high;
    bool allows(int value) const { return low <= value && value <= high; }
  };
  std::vector<HardRow> m_hard;  // per hard row, by slot
  std::vector<int> m_blockers;  // per end-cut: how many of the end-cuts it excludes are placed
  double m_total = 0.0;
  bool m_stopped = false;
  std::vector<unsigned> m_considered;  // the move that last tried to place an end-cut
  unsigned m_epoch = 0;
  std::vector<std::pair<int, int>> m_changes;  // (variable, value before) of the current move
  std::vector<int> m_touched;                  // auxiliary numbers
  std::vector<double> m_newCost;
  std::vector<int> m_region;  // the nodes of a region flip

  // Of a partial annealer: whether moves may change every decision, else per decision whether
  // they may change it, and whether the current move tried to change a frozen one.
  bool m_allMovable = true;
  std::vector<char> m_movable;
  bool m_frozenChanged = false;
};

}  // namespace
}  // namespace ilpsearch
