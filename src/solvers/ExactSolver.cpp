#include "solvers/ExactSolver.h"

#include <CglProbing.hpp>
#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <OsiClpSolverInterface.hpp>
#include <OsiCuts.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/vLibCheck.h"

namespace exact {
namespace {

using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kIntegrality = 1e-6;   // LP values this close to 0 or 1 count as integral
constexpr double kMinViolation = 1e-3;  // cutting planes violated by less are not added
constexpr double kTailingOff = 1e-3;    // root rounds stop once the bound gains less over kTailRounds
constexpr int kTailRounds = 5;
constexpr int kLeastRootRounds = 20;
constexpr int kRootRounds = 1000;
constexpr int kRootSources = 400;        // odd-cycle searches per root round, from rotating vertices
constexpr double kRootShare = 0.4;       // of the time to the deadline, at most, for the root's rounds
constexpr int kProbingRounds = 10;      // at the root, once the other cutting planes hold
constexpr int kLeastCutsPerRound = 100;  // at the root; at least, or one per vertex
// At the other nodes: one round, searched from a few vertices, adding a few cutting planes.
constexpr int kNodeRounds = 1;
constexpr int kNodeSources = 32;
constexpr std::size_t kNodeCuts = 5;
// The annealing effort of the incumbent: as the fast solver's single run.
constexpr long kMovesPerNode = 60;
constexpr long kMinimumMoves = 2000;
// The search for better incumbents during the branch and cut: annealing moves per dual simplex
// iteration and LP column (about a tenth of the time: a move takes about 0.2 microseconds, an
// iteration about 0.2 microseconds per column), the reheating temperature (as the fast
// solver's), the seeds of run k (seed * stride + k) and the largest doubling of moves. Each run
// in a row that finds no better incumbent halves the share (its moves count double), down to
// a quarter; a better incumbent restores it. (Down to a 64th, the search found a later
// incumbent of some components only after many more nodes.)
constexpr double kMovesPerIterationAndColumn = 0.15;
constexpr double kReheatTemperature = 0.3;
constexpr std::uint64_t kPrimalSeedStride = 7919;
constexpr int kMostDoublings = 6;
constexpr int kMostShareHalvings = 2;
// Strong branching: the best candidates by pseudo-cost score tried, the records that make a
// column's pseudo-costs reliable, the dual simplex iterations per trial and their share of all.
constexpr std::size_t kStrongCandidates = 8;
constexpr int kReliableRecords = 2;
constexpr int kStrongIterations = 60;
constexpr double kStrongShare = 0.25;
// The setup's long loops read the clock once per this many steps.
constexpr unsigned kSetupCheckInterval = 4096;

// A row of the relaxation: lower <= sum of coefficient * column <= upper.
struct SparseRow {
  std::vector<int> columns;
  std::vector<double> coefficients;
  double lower;
  double upper;
};

// Thrown when the deadline passes while the branch and cut is being set up: the formulation and
// Clp's copy of a model of a million binaries take seconds, and the search would not start.
struct SetupStopped {};

// The deadline as the setup checks it: between its steps and inside its long loops.
class SetupDeadline {
 public:
  explicit SetupDeadline(Clock::time_point deadline) : m_deadline(deadline) {}

  void check() const {
    if (Clock::now() > m_deadline) throw SetupStopped{};
  }

  // In a long loop: the clock is read once per kSetupCheckInterval calls.
  void checkInLoop() {
    if (++m_calls % kSetupCheckInterval == 0) check();
  }

 private:
  const Clock::time_point m_deadline;
  unsigned m_calls = 0;
};

SparseRow atMost(std::vector<int> columns, std::vector<double> coefficients, double rhs) {
  return {std::move(columns), std::move(coefficients), -kInfinity, rhs};
}

SparseRow atLeast(std::vector<int> columns, std::vector<double> coefficients, double rhs) {
  return {std::move(columns), std::move(coefficients), rhs, kInfinity};
}

// Every solution's objective is a multiple of the step, so bounds round up to the next
// multiple (0: the costs have no common step of this kind).
double objectiveStep(const IlpModel& model) {
  for (double scale : {1.0, 10.0, 100.0, 1000.0}) {
    const bool multiples = std::all_of(model.objective.begin(), model.objective.end(), [scale](double cost) {
      const double scaled = cost * scale;
      return std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::abs(scaled));
    });
    if (multiples) return 1.0 / scale;
  }
  return 0.0;
}

// The relaxation before any cutting plane. Columns are the model's variables, in model order,
// then one y column per pair of masks that a conflict, stitch or end-cut relates. The signed
// graph of the odd-cycle inequalities has a vertex per mask and a reference vertex: an edge
// between two masks is their y column, an edge from the reference to a mask is the mask itself.
struct Formulation {
  struct Edge {
    int u;
    int v;
    int column;
  };

  Formulation(const IlpModel& model, SetupDeadline& deadline) : modelColumns((int)model.variables.size()) {
    addModelColumns(model);
    for (int r = 0; r < (int)model.rows.size(); ++r) {
      deadline.checkInLoop();
      m_modelRows.push_back(modelRow(model, r));
    }
    m_implied.assign(m_modelRows.size(), 0);
    m_rowsOfVariable.resize(modelColumns);
    for (int r = 0; r < (int)m_modelRows.size(); ++r) {
      deadline.checkInLoop();
      for (int column : m_modelRows[r].columns) m_rowsOfVariable[column].push_back(r);
    }
    addPairRows(model, deadline);
    addCutRows(model, deadline);
    addCycleLinks(model, deadline);
    for (int mask : masks) edges.push_back({vertexOf[mask], reference(), mask});
    // The model's rows that the rows in y imply stay out of the relaxation.
    std::vector<SparseRow> derived;
    derived.swap(rows);
    for (int r = 0; r < (int)m_modelRows.size(); ++r) {
      if (!m_implied[r]) rows.push_back(std::move(m_modelRows[r]));
    }
    for (SparseRow& row : derived) rows.push_back(std::move(row));
  }

  int columns() const { return (int)cost.size(); }
  int vertices() const { return (int)masks.size() + 1; }
  int reference() const { return (int)masks.size(); }

  const int modelColumns;
  std::vector<double> lower, upper, cost;  // per column
  std::vector<SparseRow> rows;
  std::vector<int> masks, cuts, pairColumns;  // mask, free end-cut and y columns
  std::vector<std::pair<int, int>> pairMasks;  // per y column, in order: its two masks
  std::vector<int> vertexOf;                  // per model column: its vertex when a mask, else -1
  std::vector<Edge> edges;
  std::vector<std::vector<int>> excluded;     // per model column: the free end-cuts it excludes, sorted
  // A cycle column g = e1 and e2 (rows g <= e1, g <= e2 and e1 + e2 - g <= 1) of two free
  // end-cuts, with the free end-cuts that exclude both, sorted. When the end-cuts keep two pairs
  // of masks with a common mask equal, triangle holds the y columns of those pairs and then of
  // the triangle's third pair (all -1 when there is no such triangle or no y column of the third).
  struct CycleLink {
    int cycle;
    int first;
    int second;
    std::vector<int> excludingBoth;
    std::array<int, 3> triangle{-1, -1, -1};
  };
  std::vector<CycleLink> cycleLinks;

 private:

  void addModelColumns(const IlpModel& model) {
    vertexOf.assign(modelColumns, -1);
    excluded.resize(modelColumns);
    for (int v = 0; v < modelColumns; ++v) {
      const IlpModel::Variable& variable = model.variables[v];
      // End-cuts placed in advance stay placed, as the result check takes them.
      lower.push_back(variable.placedInAdvance ? 1.0 : 0.0);
      upper.push_back(1.0);
      cost.push_back(model.objective[v]);
      if (variable.kind == Kind::Node) {
        vertexOf[v] = (int)masks.size();
        masks.push_back(v);
        maskOfNode[variable.first] = v;
      }
      if (variable.kind == Kind::Cut && !variable.placedInAdvance) cuts.push_back(v);
    }
  }

  static SparseRow modelRow(const IlpModel& model, int r) {
    const IlpModel::Row& row = model.rows[r];
    std::vector<int> columns;
    std::vector<double> coefficients;
    for (const IlpModel::Term& term : model.termsOf(r)) {
      columns.push_back(term.variable);
      coefficients.push_back(term.coefficient);
    }
    return row.sense() == Sense::AtMost ? atMost(columns, coefficients, row.rhs()) : atLeast(columns, coefficients, row.rhs());
  }

  // The y column of two masks. Its four linking rows (y = |a - b| at 0-1 masks) are the
  // odd-cycle inequalities of the triangle of a, b and the reference; they enter the
  // relaxation as cutting planes when violated. With them, rows in y imply the model's rows
  // of the pair: y <= s both stitch rows, e + y <= 1 both rows that keep an end-cut to equal
  // masks.
  int pairColumn(int a, int b) {
    const auto key = std::minmax(a, b);
    const auto found = m_pairs.find(key);
    if (found != m_pairs.end()) return found->second;
    const int y = columns();
    lower.push_back(0.0);
    upper.push_back(1.0);
    cost.push_back(0.0);
    pairColumns.push_back(y);
    m_pairs[key] = y;
    pairMasks.emplace_back(a, b);
    edges.push_back({vertexOf[a], vertexOf[b], y});
    return y;
  }

  // Per stitch s of masks a, b: y <= s. Per conflict c: c + T + y >= 1, where T are the terms
  // that resolve the pair at equal masks (its end-cut, or its short cycles).
  void addPairRows(const IlpModel& model, SetupDeadline& deadline) {
    for (int v = 0; v < modelColumns; ++v) {
      deadline.checkInLoop();
      const IlpModel::Variable& variable = model.variables[v];
      if (variable.kind != Kind::Conflict && variable.kind != Kind::Stitch) continue;
      const int a = maskOfNode.at(variable.first), b = maskOfNode.at(variable.second);
      const int y = pairColumn(a, b);
      if (variable.kind == Kind::Stitch) {
        rows.push_back(atMost({y, v}, {1, -1}, 0));
        for (int r : m_rowsOfVariable[v]) m_implied[r] = 1;
      }
      if (variable.kind == Kind::Conflict) addConflictRow(v, a, b, y);
    }
  }

  // The conflict's two rows: a + b - c - T <= 1 (masks at 1) and a + b + c + T' >= 1 (masks
  // at 0). c + T + y >= 1 holds at equal masks when every term of T is a 0-1 column with a
  // coefficient of at least its coefficient in T', and at unequal masks when T is nonnegative.
  // With y <= 2 - a - b it implies the first row, with y <= a + b the second when T' = T.
  void addConflictRow(int c, int a, int b, int y) {
    int high = -1, low = -1;
    for (int r : m_rowsOfVariable[c]) {
      const SparseRow& row = m_modelRows[r];
      if (coefficientOf(row, a) != 1 || coefficientOf(row, b) != 1 || a == b) continue;
      if (row.upper == 1 && coefficientOf(row, c) == -1) high = r;
      if (row.lower == 1 && coefficientOf(row, c) == 1) low = r;
    }
    if (high < 0 || low < 0) return;
    std::vector<int> columns{c, y};
    std::vector<double> coefficients{1, 1};
    bool same = true;  // T' = T
    for (std::size_t t = 0; t < m_modelRows[high].columns.size(); ++t) {
      const int u = m_modelRows[high].columns[t];
      const double coefficient = -m_modelRows[high].coefficients[t];
      if (u == a || u == b || u == c) continue;
      if (coefficient <= 0 || coefficient < coefficientOf(m_modelRows[low], u)) return;
      same = same && coefficient == coefficientOf(m_modelRows[low], u);
      columns.push_back(u);
      coefficients.push_back(coefficient);
    }
    for (int u : m_modelRows[low].columns) {
      if (u != a && u != b && u != c && coefficientOf(m_modelRows[high], u) == 0) return;
    }
    rows.push_back(atLeast(columns, coefficients, 1));
    m_implied[high] = 1;
    if (same) m_implied[low] = 1;
  }

  // A free end-cut e whose two rows e + a - b <= 1 and e + b - a <= 1 keep it to equal masks:
  // e + y <= 1. Rows e + f <= 1 of two free end-cuts make them exclude each other.
  void addCutRows(const IlpModel& model, SetupDeadline& deadline) {
    std::map<std::pair<int, std::pair<int, int>>, std::vector<int>> orientations;  // their rows
    for (int r = 0; r < (int)m_modelRows.size(); ++r) {
      deadline.checkInLoop();
      const SparseRow& row = m_modelRows[r];
      if (row.upper != 1 || std::isfinite(row.lower)) continue;
      if (row.columns.size() == 2 && isFreeCut(model, row.columns[0]) && isFreeCut(model, row.columns[1]) &&
          row.coefficients[0] == 1 && row.coefficients[1] == 1) {
        excluded[row.columns[0]].push_back(row.columns[1]);
        excluded[row.columns[1]].push_back(row.columns[0]);
      }
      if (row.columns.size() == 3 && isFreeCut(model, row.columns[0]) && row.coefficients[0] == 1 &&
          row.coefficients[1] == 1 && row.coefficients[2] == -1 && vertexOf[row.columns[1]] >= 0 &&
          vertexOf[row.columns[2]] >= 0 && row.columns[1] != row.columns[2]) {
        orientations[{row.columns[0], std::minmax(row.columns[1], row.columns[2])}].push_back(r);
      }
    }
    for (const auto& [cutAndPair, pairRows] : orientations) {
      if (pairRows.size() < 2) continue;
      const int y = pairColumn(cutAndPair.second.first, cutAndPair.second.second);
      rows.push_back(atMost({cutAndPair.first, y}, {1, 1}, 1));
      m_pairOfCut[cutAndPair.first] = cutAndPair.second;
      for (int r : pairRows) m_implied[r] = 1;
    }
    for (std::vector<int>& list : excluded) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }

  // The cycle columns that are the conjunction of two free end-cuts, from the model's rows
  // e - g >= 0 and e1 + e2 - g <= 1.
  void addCycleLinks(const IlpModel& model, SetupDeadline& deadline) {
    std::map<int, std::vector<int>> cutsOfCycle;
    std::map<int, std::vector<int>> conjunctionRows;  // per cycle column: the cuts of its row e1 + e2 - g <= 1
    for (const SparseRow& row : m_modelRows) {
      deadline.checkInLoop();
      const std::size_t terms = row.columns.size();
      if (terms == 0) continue;
      const int last = row.columns.back();
      if (model.variables[last].kind != Kind::Cycle || row.coefficients.back() != -1) continue;
      const bool freeCuts = std::all_of(row.columns.begin(), row.columns.end() - 1, [&](int c) { return isFreeCut(model, c); }) &&
                            std::all_of(row.coefficients.begin(), row.coefficients.end() - 1, [](double a) { return a == 1; });
      if (!freeCuts) continue;
      if (terms == 2 && row.lower == 0 && !std::isfinite(row.upper)) cutsOfCycle[last].push_back(row.columns[0]);
      if (terms == 3 && row.upper == 1 && !std::isfinite(row.lower)) conjunctionRows[last] = {row.columns[0], row.columns[1]};
    }
    for (auto& [cycle, cutsOf] : cutsOfCycle) {
      std::sort(cutsOf.begin(), cutsOf.end());
      auto conjunction = conjunctionRows.find(cycle);
      if (cutsOf.size() != 2 || conjunction == conjunctionRows.end()) continue;
      std::sort(conjunction->second.begin(), conjunction->second.end());
      if (conjunction->second != cutsOf) continue;
      CycleLink link{cycle, cutsOf[0], cutsOf[1], {}, {-1, -1, -1}};
      std::set_intersection(excluded[link.first].begin(), excluded[link.first].end(), excluded[link.second].begin(),
                            excluded[link.second].end(), std::back_inserter(link.excludingBoth));
      link.triangle = triangleOf(link.first, link.second);
      cycleLinks.push_back(std::move(link));
    }
  }

  // The y columns of the two end-cuts' pairs and of the third pair of the triangle they form;
  // all -1 when they form none.
  std::array<int, 3> triangleOf(int firstCut, int secondCut) const {
    const auto first = m_pairOfCut.find(firstCut), second = m_pairOfCut.find(secondCut);
    if (first == m_pairOfCut.end() || second == m_pairOfCut.end()) return {-1, -1, -1};
    const auto [a, b] = first->second;
    const auto [c, d] = second->second;
    int shared = -1, u = -1, w = -1;
    if (a == c || a == d) shared = a, u = b, w = a == c ? d : c;
    if (b == c || b == d) shared = b, u = a, w = b == c ? d : c;
    if (shared < 0 || u == w) return {-1, -1, -1};
    const auto third = m_pairs.find(std::minmax(u, w));
    if (third == m_pairs.end()) return {-1, -1, -1};
    return {m_pairs.at(first->second), m_pairs.at(second->second), third->second};
  }

  static bool isFreeCut(const IlpModel& model, int v) {
    return model.variables[v].kind == Kind::Cut && !model.variables[v].placedInAdvance;
  }

  static double coefficientOf(const SparseRow& row, int column) {
    for (std::size_t t = 0; t < row.columns.size(); ++t) {
      if (row.columns[t] == column) return row.coefficients[t];
    }
    return 0.0;
  }

  std::map<int, int> maskOfNode;  // node number -> mask column
  std::map<std::pair<int, int>, int> m_pairs;
  std::map<int, std::pair<int, int>> m_pairOfCut;  // per free end-cut that keeps two masks equal: their pair
  std::vector<SparseRow> m_modelRows;
  std::vector<char> m_implied;                     // per model row
  std::vector<std::vector<int>> m_rowsOfVariable;  // per model column: the model rows that hold it
};

// A basis of the relaxation: the statuses of the columns and the formulation's rows, and those
// of the cutting planes that are not basic, by their ids. A cutting plane not listed is basic,
// so that a basis fits the relaxation after cutting planes came and went.
struct Basis {
  std::vector<unsigned char> fixed;
  std::vector<std::pair<int, unsigned char>> tightCuts;  // (id, status)
};

// Stops Clp at the end of the first iteration past the deadline. Clp's own time limit is
// checked only between factorizations, which on a model of a million binaries lie seconds apart.
class DeadlineEvents : public ClpEventHandler {
 public:
  explicit DeadlineEvents(Clock::time_point deadline) : m_deadline(deadline) {}

  int event(Event whichEvent) override {
    const bool stop = whichEvent == endOfIteration && Clock::now() > m_deadline;
    return stop ? 0 : -1;
  }

  ClpEventHandler* clone() const override { return new DeadlineEvents(*this); }

 private:
  Clock::time_point m_deadline;
};

// The LP relaxation in Clp, with its rows kept alongside for the safe bound.
class Relaxation {
 public:
  Relaxation(const Formulation& formulation, SetupDeadline& deadline) : m_cost(formulation.cost) {
    const int columns = formulation.columns();
    m_lp.setLogLevel(0);
    m_lp.scaling(0);
    std::vector<int> starts(columns + 1, 0), indices;
    std::vector<double> elements, rowLower, rowUpper;
    for (const SparseRow& row : formulation.rows) {
      for (int column : row.columns) ++starts[column + 1];
    }
    for (int c = 0; c < columns; ++c) starts[c + 1] += starts[c];
    indices.resize(starts[columns]);
    elements.resize(starts[columns]);
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (int r = 0; r < (int)formulation.rows.size(); ++r) {
      deadline.checkInLoop();
      const SparseRow& row = formulation.rows[r];
      for (std::size_t t = 0; t < row.columns.size(); ++t) {
        indices[next[row.columns[t]]] = r;
        elements[next[row.columns[t]]++] = row.coefficients[t];
      }
      rowLower.push_back(clpBound(row.lower));
      rowUpper.push_back(clpBound(row.upper));
      keep(row);
    }
    deadline.check();
    m_fixedRows = (int)formulation.rows.size();
    m_lp.loadProblem(columns, (int)formulation.rows.size(), starts.data(), indices.data(), elements.data(),
                     formulation.lower.data(), formulation.upper.data(), formulation.cost.data(), rowLower.data(),
                     rowUpper.data());
  }

  // Adds cutting planes, each with its id (ids are not negative, and unique in the relaxation).
  void addRows(const std::vector<SparseRow>& added, const std::vector<int>& ids) {
    if (added.empty()) return;
    for (int id : ids) {
      if (id >= (int)m_rowOfId.size()) m_rowOfId.resize(id + 1, -1);
      m_rowOfId[id] = m_fixedRows + (int)m_cutIds.size();
      m_cutIds.push_back(id);
    }
    std::vector<int> starts{0}, columns;
    std::vector<double> elements, rowLower, rowUpper;
    for (const SparseRow& row : added) {
      columns.insert(columns.end(), row.columns.begin(), row.columns.end());
      elements.insert(elements.end(), row.coefficients.begin(), row.coefficients.end());
      starts.push_back((int)columns.size());
      rowLower.push_back(clpBound(row.lower));
      rowUpper.push_back(clpBound(row.upper));
      keep(row);
    }
    m_lp.addRows((int)added.size(), rowLower.data(), rowUpper.data(), starts.data(), columns.data(), elements.data());
  }

  // Removes the cutting planes at the given rows, in increasing order.
  void removeRows(const std::vector<int>& removed) {
    if (removed.empty()) return;
    m_lp.deleteRows((int)removed.size(), removed.data());
    std::vector<char> gone(rows(), 0);
    for (int r : removed) gone[r] = 1;
    std::vector<int> starts{0}, columns, ids;
    std::vector<double> coefficients, lower, upper;
    for (int r = 0; r < rows(); ++r) {
      if (r >= m_fixedRows) m_rowOfId[cutId(r)] = gone[r] ? -1 : m_fixedRows + (int)ids.size();
      if (gone[r]) continue;
      if (r >= m_fixedRows) ids.push_back(cutId(r));
      columns.insert(columns.end(), m_columns.begin() + m_starts[r], m_columns.begin() + m_starts[r + 1]);
      coefficients.insert(coefficients.end(), m_coefficients.begin() + m_starts[r], m_coefficients.begin() + m_starts[r + 1]);
      starts.push_back((int)columns.size());
      lower.push_back(m_rowLower[r]);
      upper.push_back(m_rowUpper[r]);
    }
    m_cutIds.swap(ids);
    m_starts.swap(starts);
    m_columns.swap(columns);
    m_coefficients.swap(coefficients);
    m_rowLower.swap(lower);
    m_rowUpper.swap(upper);
  }

  // The formulation's rows come first, the cutting planes after them.
  int fixedRows() const { return m_fixedRows; }
  int cutId(int r) const { return m_cutIds[r - m_fixedRows]; }
  // Whether the row's slack is basic with a zero dual: the row does not hold the solution.
  bool isSlack(int r) const { return m_lp.getRowStatus(r) == ClpSimplex::basic && m_lp.dualRowSolution()[r] == 0.0; }
  bool isBasic(int r) const { return m_lp.getRowStatus(r) == ClpSimplex::basic; }

  int rows() const { return (int)m_rowLower.size(); }
  int columns() const { return (int)m_cost.size(); }

  // False when the relaxation is infeasible. When Clp ends without an answer, the values are
  // of no use but the bound from its duals still holds, and true is returned. The primal
  // simplex tries again after numerical trouble, not after the deadline stopped the dual.
  bool solve() {
    limitToDeadline();
    m_lp.dual();
    m_iterations += m_lp.numberIterations();
    if (m_lp.status() != 0 && m_lp.status() != 1 && !stoppedByDeadline()) m_lp.primal();
    m_solved = m_lp.status() == 0;
    return m_lp.status() != 1;
  }
  bool solved() const { return m_solved; }
  // Clp stops a solve at the deadline: a large model's first relaxation can take minutes.
  void setDeadline(Clock::time_point deadline) {
    m_deadline = deadline;
    if (deadline == Clock::time_point::max()) return;
    DeadlineEvents events(deadline);
    m_lp.passInEventHandler(&events);
  }
  // Dual simplex iterations so far: the measure of work that keeps the search's shares the
  // same from run to run, unlike the clock.
  long iterations() const { return m_iterations; }

  const double* values() const { return m_lp.primalColumnSolution(); }
  double lower(int column) const { return m_lp.columnLower()[column]; }
  double upper(int column) const { return m_lp.columnUpper()[column]; }
  void setBounds(int column, double lower, double upper) { m_lp.setColumnBounds(column, lower, upper); }

  // A lower bound of the objective over the current column box from the LP's row duals,
  // whatever their accuracy: duals of the wrong sign for their row are taken as 0, and each
  // reduced cost c - A'pi is paid at the cheaper end of its column's range. Fills the reduced
  // costs it used.
  double safeBound(std::vector<double>& reducedCosts) const {
    const double* duals = m_lp.dualRowSolution();
    reducedCosts = m_cost;
    double bound = 0.0;
    for (int r = 0; r < rows(); ++r) {
      double pi = duals[r];
      if ((pi > 0 && !std::isfinite(m_rowLower[r])) || (pi < 0 && !std::isfinite(m_rowUpper[r]))) pi = 0.0;
      if (pi == 0.0) continue;
      bound += pi > 0 ? pi * m_rowLower[r] : pi * m_rowUpper[r];
      for (int t = m_starts[r]; t < m_starts[r + 1]; ++t) reducedCosts[m_columns[t]] -= m_coefficients[t] * pi;
    }
    for (int c = 0; c < columns(); ++c) bound += reducedCosts[c] * (reducedCosts[c] > 0 ? lower(c) : upper(c));
    return bound;
  }

  // Implication cuts that probing the columns finds: every column is 0-1 in every solution, so
  // fixing one at 0 or 1 and propagating the bounds through the rows shows which others it
  // forces. Only cuts of whole coefficients are taken, so that they hold exactly as written.
  std::vector<SparseRow> probingCuts() const {
    ClpSimplex copy(m_lp);
    OsiClpSolverInterface solver(&copy, false);
    solver.messageHandler()->setLogLevel(0);
    for (int c = 0; c < columns(); ++c) solver.setInteger(c);
    CglProbing probing;
    probing.setUsingObjective(0);
    probing.setMode(2);
    probing.setRowCuts(3);
    probing.setMaxPassRoot(3);
    probing.setMaxProbeRoot(columns());
    probing.setMaxLookRoot(columns());
    OsiCuts cuts;
    probing.generateCuts(solver, cuts);
    std::vector<SparseRow> found;
    for (int k = 0; k < cuts.sizeRowCuts(); ++k) {
      const OsiRowCut& cut = cuts.rowCut(k);
      SparseRow row{{}, {}, wholeBound(cut.lb()), wholeBound(cut.ub())};
      const CoinPackedVector& terms = cut.row();
      bool whole = !std::isnan(row.lower) && !std::isnan(row.upper);
      for (int t = 0; t < terms.getNumElements() && whole; ++t) {
        const double coefficient = terms.getElements()[t];
        whole = coefficient == std::round(coefficient) && std::abs(coefficient) <= 16;
        row.columns.push_back(terms.getIndices()[t]);
        row.coefficients.push_back(coefficient);
      }
      if (whole && !row.columns.empty()) found.push_back(std::move(row));
    }
    return found;
  }

  // The LP objective with the column fixed at value, after at most the given dual simplex
  // iterations from the current basis (an estimate when stopped early; infinite when
  // infeasible). The column's bounds and the basis are restored, the solution is not: solve()
  // brings it back.
  double trialObjective(int column, double value, int iterations) {
    const double lower = this->lower(column), upper = this->upper(column);
    const Basis start = basis();
    const int limit = m_lp.maximumIterations();
    setBounds(column, value, value);
    m_lp.setMaximumIterations(iterations);
    limitToDeadline();
    m_lp.dual();
    m_iterations += m_lp.numberIterations();
    const double objective = m_lp.status() == 1 ? kInfinity : m_lp.objectiveValue();
    m_lp.setMaximumIterations(limit);
    setBounds(column, lower, upper);
    restore(start);
    return objective;
  }

  Basis basis() const {
    const unsigned char* status = m_lp.statusArray();
    Basis basis{std::vector<unsigned char>(status, status + columns() + m_fixedRows), {}};
    for (int r = m_fixedRows; r < rows(); ++r) {
      if (!isBasic(r)) basis.tightCuts.emplace_back(cutId(r), status[columns() + r]);
    }
    return basis;
  }

  bool hasCut(int id) const { return id < (int)m_rowOfId.size() && m_rowOfId[id] >= 0; }

  // The cutting planes that the basis lists must be in the relaxation; those it does not list
  // get basic slacks.
  void restore(const Basis& basis) {
    std::vector<unsigned char> full(basis.fixed);
    full.resize(columns() + rows(), (unsigned char)ClpSimplex::basic);
    for (const auto& [id, status] : basis.tightCuts) {
      vCheck(hasCut(id), "ExactSolver");
      full[columns() + m_rowOfId[id]] = status;
    }
    m_lp.copyinStatus(full.data());
  }

 private:
  // A cut's bound as a whole number or infinite; NaN when it is neither.
  static double wholeBound(double value) {
    if (value <= -1e20) return -kInfinity;
    if (value >= 1e20) return kInfinity;
    const double rounded = std::round(value);
    return std::abs(value - rounded) <= 1e-9 ? rounded : std::nan("");
  }

  static double clpBound(double value) {
    return value == kInfinity ? COIN_DBL_MAX : value == -kInfinity ? -COIN_DBL_MAX : value;
  }

  // Clp's status 3 is a limit reached, 5 a stop by the event handler.
  bool stoppedByDeadline() const {
    return (m_lp.status() == 3 || m_lp.status() == 5) && Clock::now() > m_deadline;
  }

  void limitToDeadline() {
    if (m_deadline == Clock::time_point::max()) return;
    const double left = std::chrono::duration<double>(m_deadline - Clock::now()).count();
    m_lp.setMaximumWallSeconds(std::max(left, 0.0));
  }

  void keep(const SparseRow& row) {
    m_columns.insert(m_columns.end(), row.columns.begin(), row.columns.end());
    m_coefficients.insert(m_coefficients.end(), row.coefficients.begin(), row.coefficients.end());
    m_starts.push_back((int)m_columns.size());
    m_rowLower.push_back(row.lower);
    m_rowUpper.push_back(row.upper);
  }

  ClpSimplex m_lp;
  std::vector<double> m_cost;
  std::vector<int> m_starts{0};
  std::vector<int> m_columns;
  std::vector<double> m_coefficients;
  std::vector<double> m_rowLower, m_rowUpper;
  int m_fixedRows = 0;
  std::vector<int> m_cutIds;  // per cutting plane in the relaxation, in row order
  std::vector<int> m_rowOfId;  // per id: the cutting plane's row, -1 when not in the relaxation
  bool m_solved = false;
  long m_iterations = 0;
  Clock::time_point m_deadline = Clock::time_point::max();
};

// A cutting plane with how much the current LP solution violates it.
struct Cut {
  SparseRow row;
  double violation;
};

// Every cutting plane found so far, each under an id: those in the relaxation, so that none is
// added twice, and those that left it for not binding, kept to come back cheaply when a later
// solution violates them again. A plane's age counts the relaxations in a row in which it did
// not bind.
class CutPool {
 public:
  // The plane's id: the one it got when first found, else a new one.
  int idOf(SparseRow row) {
    const auto [found, added] = m_ids.emplace(keyOf(row), (int)m_planes.size());
    if (added) m_planes.push_back({std::move(row), false, 0});
    return found->second;
  }

  const SparseRow& row(int id) const { return m_planes[id].row; }
  bool inRelaxation(int id) const { return m_planes[id].inRelaxation; }
  void setInRelaxation(int id, bool in) {
    m_planes[id].inRelaxation = in;
    m_planes[id].age = 0;
  }
  // The relaxations in a row, up to the last, in which the plane did not bind.
  int age(int id) const { return m_planes[id].age; }
  void older(int id) { ++m_planes[id].age; }
  void binds(int id) { m_planes[id].age = 0; }

  // The planes out of the relaxation that the values violate by at least minViolation.
  void violatedOutside(const double* values, double minViolation, std::vector<Cut>& found) const {
    for (const Plane& plane : m_planes) {
      if (plane.inRelaxation) continue;
      const SparseRow& row = plane.row;
      double activity = 0.0;
      for (std::size_t t = 0; t < row.columns.size(); ++t) activity += row.coefficients[t] * values[row.columns[t]];
      const double violation = std::max(activity - row.upper, row.lower - activity);
      if (violation >= minViolation) found.push_back({row, violation});
    }
  }

 private:
  struct Plane {
    SparseRow row;
    bool inRelaxation;
    int age;
  };

  static std::string keyOf(const SparseRow& row) {
    std::vector<std::pair<int, int>> key;
    for (std::size_t t = 0; t < row.columns.size(); ++t) key.emplace_back(row.columns[t], (int)row.coefficients[t]);
    std::sort(key.begin(), key.end());
    std::string text = std::to_string(row.lower) + ':' + std::to_string(row.upper) + ':';
    for (const auto& [column, coefficient] : key) text += std::to_string(column) + '*' + std::to_string(coefficient) + ',';
    return text;
  }

  std::vector<Plane> m_planes;  // by id
  std::unordered_map<std::string, int> m_ids;
};

double clamp01(double value) { return std::min(1.0, std::max(0.0, value)); }

// The linking rows of the y columns that the values break, as rows sum <= rhs:
// a - b - y <= 0, b - a - y <= 0, y - a - b <= 0 and y + a + b <= 2.
void separateLinking(const Formulation& formulation, const double* values, std::vector<Cut>& found) {
  constexpr double kLinkingViolation = 1e-7;
  for (std::size_t k = 0; k < formulation.pairColumns.size(); ++k) {
    const int y = formulation.pairColumns[k], a = formulation.pairMasks[k].first, b = formulation.pairMasks[k].second;
    const double rows[4][4] = {{1, -1, -1, 0}, {-1, 1, -1, 0}, {-1, -1, 1, 0}, {1, 1, 1, 2}};  // a, b, y, rhs
    for (const auto& row : rows) {
      const double violation = row[0] * values[a] + row[1] * values[b] + row[2] * values[y] - row[3];
      if (violation > kLinkingViolation) found.push_back({atMost({a, b, y}, {row[0], row[1], row[2]}, row[3]), violation});
    }
  }
}

// Odd-cycle inequalities, separated exactly: for a cycle C of the signed graph and an odd set
// F of its edges, sum over F of z - sum over C \ F of z <= |F| - 1. In the doubled graph (two
// copies of every vertex) an edge outside F joins equal copies at weight z and an edge in F
// joins opposite copies at weight 1 - z; a path from one copy of a vertex to the other that is
// shorter than 1 is a violated inequality.
class OddCycleSeparator {
 public:
  explicit OddCycleSeparator(const Formulation& formulation)
      : m_edges(formulation.edges), m_incident(formulation.vertices()) {
    for (int e = 0; e < (int)m_edges.size(); ++e) {
      m_incident[m_edges[e].u].push_back(e);
      m_incident[m_edges[e].v].push_back(e);
    }
    m_distance.assign(2 * formulation.vertices(), kInfinity);
    m_via.assign(2 * formulation.vertices(), -1);
    m_from.assign(2 * formulation.vertices(), -1);
  }

  // Searches from up to the given number of vertices with a fractional edge, the first where
  // the previous call stopped: at integral values the edges of a cycle come from 0-1 masks and
  // cannot break the inequality. A vertex on a cycle found in this call is not searched from:
  // it would mostly find the same cycle again.
  void separate(const double* values, int sources, std::vector<Cut>& found) {
    const int vertices = (int)m_incident.size();
    m_covered.assign(vertices, 0);
    for (int k = 0; k < vertices && sources > 0; ++k) {
      const int source = (m_nextSource + k) % vertices;
      if (m_covered[source]) continue;
      const bool fractional = std::any_of(m_incident[source].begin(), m_incident[source].end(), [&](int e) {
        const double z = values[m_edges[e].column];
        return z > kIntegrality && z < 1 - kIntegrality;
      });
      if (!fractional) continue;
      searchFrom(source, values, found);
      --sources;
      m_nextSource = source + 1;
    }
  }

 private:
  int other(int e, int vertex) const { return m_edges[e].u == vertex ? m_edges[e].v : m_edges[e].u; }

  // Dijkstra from copy 0 of the source to its copy 1, over paths shorter than 1 - kMinViolation.
  void searchFrom(int source, const double* values, std::vector<Cut>& found) {
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const double limit = 1.0 - kMinViolation;
    const int target = 2 * source + 1;
    m_distance[2 * source] = 0.0;
    m_touched.push_back(2 * source);
    queue.push({0.0, 2 * source});
    while (!queue.empty()) {
      const auto [distance, state] = queue.top();
      queue.pop();
      if (distance > m_distance[state]) continue;
      if (state == target) break;
      const int vertex = state / 2, copy = state % 2;
      for (int e : m_incident[vertex]) {
        const double z = clamp01(values[m_edges[e].column]);
        const int w = other(e, vertex);
        // The weights are summed as they stand: distance + 1 - z could round below distance.
        const double even = z, odd = 1.0 - z;
        relax(queue, 2 * w + copy, distance + even, state, 2 * e, limit);
        relax(queue, 2 * w + (1 - copy), distance + odd, state, 2 * e + 1, limit);
      }
    }
    if (m_distance[target] < limit) addCycle(source, values, found);
    for (int state : m_touched) {
      m_distance[state] = kInfinity;
      m_via[state] = -1;
    }
    m_touched.clear();
  }

  template <class Queue>
  void relax(Queue& queue, int state, double distance, int from, int via, double limit) {
    if (distance >= limit || distance >= m_distance[state]) return;
    if (m_distance[state] == kInfinity) m_touched.push_back(state);
    m_distance[state] = distance;
    m_via[state] = via;
    m_from[state] = from;
    queue.push({distance, state});
  }

  // The path to copy 1 of the source holds an odd closed walk; the first odd simple cycle
  // met while walking it (even closed sub-walks dropped) is no heavier, so it is violated too.
  void addCycle(int source, const double* values, std::vector<Cut>& found) {
    std::vector<int> steps;  // edge * 2 + (1 when in F), from the source on
    for (int state = 2 * source + 1; state != 2 * source; state = m_from[state]) steps.push_back(m_via[state]);
    std::reverse(steps.begin(), steps.end());
    std::vector<int> stack{source}, stackSteps;
    std::vector<int> cycle;
    for (int step : steps) {
      const int w = other(step / 2, stack.back());
      const auto at = std::find(stack.begin(), stack.end(), w);
      if (at == stack.end()) {
        stack.push_back(w);
        stackSteps.push_back(step);
        continue;
      }
      const std::size_t from = (std::size_t)(at - stack.begin());
      int parity = step % 2;
      for (std::size_t k = from; k < stackSteps.size(); ++k) parity ^= stackSteps[k] % 2;
      if (parity == 1) {
        cycle.assign(stackSteps.begin() + from, stackSteps.end());
        cycle.push_back(step);
        for (std::size_t k = from; k < stack.size(); ++k) m_covered[stack[k]] = 1;
        break;
      }
      stack.resize(from + 1);
      stackSteps.resize(from);
    }
    if (cycle.size() < 3) return;
    SparseRow row{{}, {}, -kInfinity, -1.0};
    double activity = 0.0;
    for (int step : cycle) {
      const int column = m_edges[step / 2].column;
      const double coefficient = step % 2 == 1 ? 1.0 : -1.0;
      row.columns.push_back(column);
      row.coefficients.push_back(coefficient);
      row.upper += step % 2;
      activity += coefficient * values[column];
    }
    if (activity - row.upper >= kMinViolation) found.push_back({std::move(row), activity - row.upper});
  }

  const std::vector<Formulation::Edge>& m_edges;
  std::vector<std::vector<int>> m_incident;  // per vertex
  std::vector<double> m_distance;            // per state: vertex * 2 + copy
  std::vector<int> m_via;                    // per state: edge * 2 + (1 when it changed copy)
  std::vector<int> m_from;                   // per state: the state before it on the path
  std::vector<int> m_touched;
  std::vector<char> m_covered;  // per vertex
  int m_nextSource = 0;
};

// Clique inequalities of end-cuts that exclude each other pairwise, grown greedily from each
// fractional end-cut by the heaviest compatible neighbours.
void separateCliques(const Formulation& formulation, const double* values, std::vector<Cut>& found) {
  const auto excludes = [&formulation](int a, int b) {
    const std::vector<int>& list = formulation.excluded[a];
    return std::binary_search(list.begin(), list.end(), b);
  };
  for (int start : formulation.cuts) {
    if (values[start] <= kIntegrality || values[start] >= 1 - kIntegrality || formulation.excluded[start].size() < 2) continue;
    std::vector<int> candidates = formulation.excluded[start];
    std::stable_sort(candidates.begin(), candidates.end(), [values](int a, int b) { return values[a] > values[b]; });
    std::vector<int> clique{start};
    for (int candidate : candidates) {
      if (std::all_of(clique.begin(), clique.end(), [&](int member) { return excludes(member, candidate); })) {
        clique.push_back(candidate);
      }
    }
    double activity = 0.0;
    for (int member : clique) activity += values[member];
    if (clique.size() < 3 || activity < 1.0 + kMinViolation) continue;
    std::sort(clique.begin(), clique.end());
    found.push_back({atMost(clique, std::vector<double>(clique.size(), 1.0), 1.0), activity - 1.0});
  }
}

// A clique of end-cuts that exclude both end-cuts of the cycle column and each other, grown
// greedily from the largest values; end-cuts at 0 are left out.
std::vector<int> cliqueExcludingBoth(const Formulation& formulation, const Formulation::CycleLink& link, const double* values) {
  std::vector<int> candidates = link.excludingBoth;
  std::stable_sort(candidates.begin(), candidates.end(), [values](int a, int b) { return values[a] > values[b]; });
  std::vector<int> clique;
  for (int candidate : candidates) {
    if (values[candidate] <= kIntegrality) break;
    const bool excludesAll = std::all_of(clique.begin(), clique.end(), [&](int member) {
      const std::vector<int>& list = formulation.excluded[member];
      return std::binary_search(list.begin(), list.end(), candidate);
    });
    if (excludesAll) clique.push_back(candidate);
  }
  return clique;
}

// Inequalities of the cycle columns g = e1 and e2. With a triangle of masks whose pairs 1 and 2
// the end-cuts keep equal: g + y3 <= 1 and 2 g + y1 + y2 + y3 <= 2 (at g = 1 the three masks are
// equal). With a clique K of end-cuts that exclude both e1 and e2: sum over K + e1 + e2 - g <= 1
// (an end-cut of K placed leaves e1, e2 and g at 0; else g >= e1 + e2 - 1 holds it).
void separateCycleLinks(const Formulation& formulation, const double* values, std::vector<Cut>& found) {
  const auto addIfViolated = [&](std::vector<int> columns, std::vector<double> coefficients, double rhs) {
    double activity = 0.0;
    for (std::size_t t = 0; t < columns.size(); ++t) activity += coefficients[t] * values[columns[t]];
    if (activity >= rhs + kMinViolation) found.push_back({atMost(std::move(columns), std::move(coefficients), rhs), activity - rhs});
  };
  for (const Formulation::CycleLink& link : formulation.cycleLinks) {
    const auto [y1, y2, y3] = link.triangle;
    if (y3 >= 0) {
      addIfViolated({link.cycle, y3}, {1, 1}, 1);
      addIfViolated({link.cycle, y1, y2, y3}, {2, 1, 1, 1}, 2);
    }
    std::vector<int> columns = cliqueExcludingBoth(formulation, link, values);
    if (columns.empty()) continue;
    std::vector<double> coefficients(columns.size(), 1.0);
    columns.insert(columns.end(), {link.first, link.second, link.cycle});
    coefficients.insert(coefficients.end(), {1, 1, -1});
    addIfViolated(std::move(columns), std::move(coefficients), 1);
  }
}

// A subproblem: the column fixings that lead to it from the root, a bound of its objective,
// the basis to start its relaxation from, and the branching that made it.
struct Node {
  double bound;
  std::vector<std::pair<int, int>> fixings;  // (column, 0 or 1)
  std::shared_ptr<const Basis> basis;
  int column = -1;        // the column branched on, -1 at the root
  int direction = 0;      // 1: rounded up, 0: down
  double distance = 0.0;  // how far the parent's value of the column moved
  double parentBound = 0.0;
};

// Per column and direction, the mean bound gain per unit of change that branching on it
// brought so far; columns not yet branched on are estimated by the mean over all.
class PseudoCosts {
 public:
  explicit PseudoCosts(int columns) {
    for (int d = 0; d < 2; ++d) {
      m_sum[d].assign(columns, 0.0);
      m_count[d].assign(columns, 0);
    }
  }

  void record(int column, int direction, double distance, double gain) {
    if (distance <= kIntegrality) return;
    const double perUnit = std::max(0.0, gain) / distance;
    m_sum[direction][column] += perUnit;
    ++m_count[direction][column];
    m_totalSum[direction] += perUnit;
    ++m_totalCount[direction];
  }

  // Whether both directions of the column have at least the given records.
  bool reliable(int column, int records) const {
    return m_count[0][column] >= records && m_count[1][column] >= records;
  }

  // Larger for columns whose two branches both raise the bound: the product of the gains.
  double score(int column, double value) const {
    return std::max(estimate(column, 0) * value, 1e-6) * std::max(estimate(column, 1) * (1 - value), 1e-6);
  }

 private:
  double estimate(int column, int direction) const {
    if (m_count[direction][column] > 0) return m_sum[direction][column] / m_count[direction][column];
    return m_totalCount[direction] > 0 ? m_totalSum[direction] / m_totalCount[direction] : 1.0;
  }

  std::vector<double> m_sum[2];
  std::vector<int> m_count[2];
  double m_totalSum[2] = {0.0, 0.0};
  int m_totalCount[2] = {0, 0};
};

struct LaterFirst {
  bool operator()(const Node& a, const Node& b) const { return a.bound > b.bound; }
};

bool keepsPlacedInAdvance(const IlpModel& model, const std::vector<int>& values) {
  for (int v = 0; v < (int)values.size(); ++v) {
    if (model.variables[v].placedInAdvance && values[v] != 1) return false;
  }
  return true;
}

// Whether the result's values satisfy every row and keep the end-cuts placed in advance.
bool isSolution(const IlpModel& model, const ilpsearch::Result& result) {
  return result.values.size() == model.variables.size() && model.firstViolatedRow(result.values) < 0 &&
         keepsPlacedInAdvance(model, result.values);
}

// The incumbent when it is a solution, else the annealer's constructed one; its objective
// evaluated.
ilpsearch::Result startingSolution(const IlpModel& model, const ilpsearch::Result& incumbent) {
  ilpsearch::Result start = isSolution(model, incumbent) ? incumbent : ilpsearch::anneal(model, 1, 0, Clock::time_point::max());
  start.objective = model.objectiveValue(start.values);
  vCheck(model.firstViolatedRow(start.values) < 0, "ExactSolver");
  return start;
}

// The result of a search stopped before its first relaxation: the start, unproven, bounded by
// the least objective any values reach.
ilpsearch::Result stoppedBeforeSearch(const IlpModel& model, ilpsearch::Result start, const Options& options) {
  start.proven = false;
  start.bound = model.lowestObjective();
  if (options.statistics != nullptr) {
    options.statistics->nodes = 0;
    options.statistics->cuts = 0;
  }
  return start;
}

class BranchAndCut {
 public:
  // start: a solution (see startingSolution). Throws SetupStopped when the deadline passes
  // before the search can start.
  BranchAndCut(const IlpModel& model, const ilpsearch::Result& start, Clock::time_point deadline,
               const Options& options, SetupDeadline& setup)
      : m_model(model), m_formulation(model, setup), m_relaxation(m_formulation, setup), m_cycles(m_formulation),
        m_step(objectiveStep(model)), m_deadline(deadline), m_options(options), m_best(start) {
    m_relaxation.setDeadline(deadline);
  }

  ilpsearch::Result run() {
    Node current{-kInfinity, {}, nullptr};
    bool diving = processRoot(current);
    while (true) {
      if (!diving) {
        if (m_open.empty()) break;
        improveIncumbent();
        current = m_open.top();
        m_open.pop();
        if (pruned(current.bound)) continue;
        startFrom(current);
      }
      if (outOfTime()) {
        m_open.push(current);
        m_stopped = true;
        break;
      }
      diving = processNode(current, kNodeRounds);
    }
    return result();
  }

 private:
  // Between dives, while it has taken less than its share of the work, annealing from the
  // incumbent (reheated) or afresh, with moves that double every other run: a better incumbent
  // prunes more of the tree. Past the deadline there is no time for it: the annealer's setup
  // alone takes seconds on large models, so it is built once, at the first run.
  void improveIncumbent() {
    if (m_primalMoves > kMovesPerIterationAndColumn * m_relaxation.columns() * (double)m_relaxation.iterations()) return;
    if (Clock::now() > m_deadline) return;
    if (!m_annealing) m_annealing.emplace(m_model);
    const long moves = std::max(kMinimumMoves, kMovesPerNode * m_model.nodeCount()) << std::min(m_primalRuns / 2, kMostDoublings);
    const std::uint64_t seed = m_options.seed * kPrimalSeedStride + (std::uint64_t)m_primalRuns;
    const ilpsearch::Result found = m_primalRuns % 2 == 0
                                        ? m_annealing->reanneal(m_best, kReheatTemperature, seed, moves, m_deadline)
                                        : m_annealing->anneal(seed, moves, m_deadline);
    ++m_primalRuns;
    const double incumbent = m_best.objective;
    if (isSolution(m_model, found)) offer(found.values);
    m_fruitlessRuns = m_best.objective < incumbent ? 0 : std::min(m_fruitlessRuns + 1, kMostShareHalvings);
    m_primalMoves += moves << m_fruitlessRuns;
  }

  bool outOfTime() {
    if (m_options.nodeLimit >= 0 && m_nodes >= m_options.nodeLimit) return true;
    return Clock::now() > m_deadline;
  }

  double roundUp(double bound) const {
    if (m_step <= 0 || !std::isfinite(bound)) return bound;
    return std::ceil(bound / m_step - 1e-6) * m_step;
  }

  // Whether no solution below the bound can beat the best one by a step.
  bool pruned(double bound) const { return roundUp(bound) >= m_best.objective - 1e-9; }

  bool processRoot(Node& root) {
    if (outOfTime()) {
      m_stopped = true;
      m_open.push(root);
      return false;
    }
    const bool diving = processNode(root, kRootRounds);
    if (m_options.statistics != nullptr) m_options.statistics->rootBound = std::min(roundUp(m_rootBound), m_best.objective);
    return diving;
  }

  // Solves the node's relaxation with rounds of cutting planes; then either closes the node
  // (infeasible, bounded away, or integral) and returns false, or branches, queues one child
  // and makes the other the current node, returning true.
  bool processNode(Node& node, int rounds) {
    ++m_nodes;
    const bool root = m_nodes == 1;
    double bound = -kInfinity;
    const bool feasible = solveWithCuts(rounds, root, bound);
    if (node.column >= 0) {
      const double gain = (feasible ? bound : std::max(bound, m_best.objective)) - node.parentBound;
      m_pseudoCosts.record(node.column, node.direction, node.distance, gain);
    }
    if (!feasible) return false;
    node.bound = std::max(node.bound, bound);
    if (root) m_rootBound = node.bound;
    if (pruned(node.bound)) return false;
    if (!m_relaxation.solved()) return branchOnFreeDecision(node);
    if (acceptIfIntegral(node.bound)) return false;
    roundToSolution();
    if (pruned(node.bound)) return false;
    fixByReducedCosts(node, root);
    const int column = branchingColumn(node.bound);
    if (column < 0) return branchOnFreeDecision(node);
    return branch(node, column, m_relaxation.values()[column] >= 0.5 ? 1 : 0);
  }

  // Rounds of cutting planes; broken linking rows are added beyond the rounds, until none is
  // left, so that a relaxation with 0-1 masks has the y columns of those masks.
  bool solveWithCuts(int rounds, bool root, double& bound) {
    std::vector<double> history;
    int probingRounds = 0;
    if (!root) retireOldCuts();
    for (int round = 0;; ++round) {
      if (!m_relaxation.solve()) return false;
      bound = m_relaxation.safeBound(m_reducedCosts);
      history.push_back(bound);
      if (pruned(bound) || !m_relaxation.solved() || Clock::now() > m_deadline) break;
      const bool tailingOff = root && ((round >= kLeastRootRounds && bound - history[round - kTailRounds] < kTailingOff) ||
                                       Clock::now() > m_rootUntil);
      if (root) improveIncumbent();  // the root's rounds may take long on large models
      if (addCuts(root, round < rounds && !tailingOff)) continue;
      // Once the odd-cycle and clique inequalities hold, probing may find further cuts.
      if (!root || probingRounds++ >= kProbingRounds || !addProbingCuts()) break;
    }
    if (!root) {
      if (m_relaxation.solved()) ageCuts();
      return true;
    }
    if (Clock::now() > m_deadline) return true;
    // The cutting planes that no longer bind leave the relaxation before the tree grows.
    std::vector<int> slack;
    for (int r = m_relaxation.fixedRows(); r < m_relaxation.rows(); ++r) {
      if (m_relaxation.isSlack(r)) slack.push_back(r);
    }
    removeCuts(slack);
    if (!m_relaxation.solve()) return false;
    bound = std::max(bound, m_relaxation.safeBound(m_reducedCosts));
    return true;
  }

  // Adds the broken linking rows and, with cuttingPlanes, the most violated odd-cycle and
  // clique inequalities; false when nothing was added.
  bool addCuts(bool root, bool cuttingPlanes) {
    std::vector<Cut> linking, found;
    const double* values = m_relaxation.values();
    separateLinking(m_formulation, values, linking);
    const std::size_t limit = root ? std::max<std::size_t>(kLeastCutsPerRound, m_formulation.vertices()) : kNodeCuts;
    if (cuttingPlanes) {
      // The pool's planes first: when they are enough, the separation is saved.
      m_pool.violatedOutside(values, kMinViolation, found);
      if (found.size() < limit) {
        m_cycles.separate(values, root ? kRootSources : kNodeSources, found);
        separateCliques(m_formulation, values, found);
        separateCycleLinks(m_formulation, values, found);
      }
    }
    std::sort(found.begin(), found.end(), [](const Cut& a, const Cut& b) { return a.violation > b.violation; });
    std::vector<int> added;
    for (Cut& cut : linking) addIfOutside(std::move(cut.row), added);
    for (Cut& cut : found) {
      if (added.size() >= limit + linking.size()) break;
      addIfOutside(std::move(cut.row), added);
    }
    return addToRelaxation(added);
  }

  // Takes the plane's id when the plane is not in the relaxation yet.
  void addIfOutside(SparseRow row, std::vector<int>& added) {
    const int id = m_pool.idOf(std::move(row));
    if (m_pool.inRelaxation(id)) return;
    m_pool.setInRelaxation(id, true);
    added.push_back(id);
  }

  // Adds the pool's planes of the given ids; false when there is none.
  bool addToRelaxation(const std::vector<int>& ids) {
    std::vector<SparseRow> rows;
    for (int id : ids) rows.push_back(m_pool.row(id));
    m_relaxation.addRows(rows, ids);
    m_cuts += (int)ids.size();
    return !ids.empty();
  }

  // After a node's relaxation: each cutting plane that does not bind its solution grows older,
  // each that does becomes young again.
  void ageCuts() {
    for (int r = m_relaxation.fixedRows(); r < m_relaxation.rows(); ++r) {
      const int id = m_relaxation.cutId(r);
      m_relaxation.isSlack(r) ? m_pool.older(id) : m_pool.binds(id);
    }
  }

  // Before a node's relaxation: the cutting planes that did not bind for the options' cutAge
  // relaxations in a row leave it for the pool, so that the LP stays small as the tree grows.
  // Only those basic in the node's starting basis go, so that the basis stays one.
  void retireOldCuts() {
    std::vector<int> old;
    for (int r = m_relaxation.fixedRows(); r < m_relaxation.rows(); ++r) {
      if (m_pool.age(m_relaxation.cutId(r)) >= m_options.cutAge && m_relaxation.isBasic(r)) old.push_back(r);
    }
    removeCuts(old);
  }

  void removeCuts(const std::vector<int>& rows) {
    for (int r : rows) m_pool.setInRelaxation(m_relaxation.cutId(r), false);
    m_relaxation.removeRows(rows);
  }

  // Adds the probing cuts that the relaxation's solution violates; false when there is none.
  bool addProbingCuts() {
    const double* values = m_relaxation.values();
    std::vector<int> added;
    for (SparseRow& row : m_relaxation.probingCuts()) {
      double activity = 0.0;
      for (std::size_t t = 0; t < row.columns.size(); ++t) activity += row.coefficients[t] * values[row.columns[t]];
      const bool violated = activity > row.upper + kMinViolation || activity < row.lower - kMinViolation;
      if (violated) addIfOutside(std::move(row), added);
    }
    return addToRelaxation(added);
  }

  // The model's values from the relaxation's masks and end-cuts, auxiliaries completed.
  std::vector<int> roundedValues(const double* values) const {
    std::vector<int> rounded(m_model.variables.size(), 0);
    for (int v : m_formulation.masks) rounded[v] = values[v] >= 0.5 ? 1 : 0;
    for (int v = 0; v < (int)rounded.size(); ++v) {
      if (m_model.variables[v].kind == Kind::Cut) rounded[v] = values[v] >= 0.5 || m_model.variables[v].placedInAdvance ? 1 : 0;
    }
    return rounded;
  }

  bool isIntegral(double value) const { return value <= kIntegrality || value >= 1 - kIntegrality; }

  // A relaxation with 0-1 masks and end-cuts has 0-1 values everywhere: its solution is the
  // best of the node.
  bool acceptIfIntegral(double bound) {
    const double* values = m_relaxation.values();
    const auto integral = [&](int v) { return isIntegral(values[v]); };
    if (!std::all_of(m_formulation.masks.begin(), m_formulation.masks.end(), integral) ||
        !std::all_of(m_formulation.cuts.begin(), m_formulation.cuts.end(), integral)) {
      return false;
    }
    std::vector<int> solution = roundedValues(values);
    m_model.completeAuxiliaries(solution);
    vCheck(m_model.firstViolatedRow(solution) < 0, "ExactSolver");
    offer(solution);
    // The node is done when its bound reaches the solution; a relaxation stopped by the
    // deadline before its linking rows were complete may not.
    return m_model.objectiveValue(solution) <= bound + 1e-6 || pruned(bound);
  }

  // Rounds the relaxation's masks and end-cuts, takes back end-cuts until the rows of masks
  // and end-cuts hold, and keeps the result when it satisfies every row and is better.
  void roundToSolution() {
    std::vector<int> solution = roundedValues(m_relaxation.values());
    for (int pass = 0; pass < 3; ++pass) {
      m_model.completeAuxiliaries(solution);
      const int violated = m_model.firstViolatedRow(solution);
      if (violated < 0) {
        offer(solution);
        return;
      }
      for (int r = 0; r < (int)m_model.rows.size(); ++r) {
        if (m_model.rowHolds(r, solution)) continue;
        for (const IlpModel::Term& term : m_model.termsOf(r)) {
          const int v = term.variable;
          if (m_model.variables[v].kind == Kind::Cut && !m_model.variables[v].placedInAdvance) solution[v] = 0;
        }
      }
    }
  }

  void offer(const std::vector<int>& solution) {
    const double objective = m_model.objectiveValue(solution);
    if (objective >= m_best.objective - 1e-9) return;
    m_best.values = solution;
    m_best.objective = objective;
  }

  // A column whose reduced cost alone lifts the bound to the incumbent is fixed at its
  // cheaper end: for the whole search at the root, for the node's subtree elsewhere.
  void fixByReducedCosts(Node& node, bool root) {
    const double bound = m_relaxation.safeBound(m_reducedCosts);
    for (int c = 0; c < m_relaxation.columns(); ++c) {
      const double lower = m_relaxation.lower(c), upper = m_relaxation.upper(c), d = m_reducedCosts[c];
      if (lower == upper || d == 0.0 || !pruned(bound + std::abs(d) * (upper - lower))) continue;
      const int value = d > 0 ? (int)lower : (int)upper;
      m_relaxation.setBounds(c, value, value);
      if (root) {
        m_rootLower[c] = m_rootUpper[c] = value;
      } else {
        node.fixings.emplace_back(c, value);
      }
    }
  }

  // Among the fractional end-cuts, else the fractional y columns, else the fractional masks,
  // the one of the best pseudo-cost score; -1 when all are integral. The best candidates whose
  // pseudo-costs are not yet reliable are tried first (strong branching), while that takes
  // less than its share of the dual simplex iterations.
  int branchingColumn(double bound) {
    for (const std::vector<int>* group : {&m_formulation.cuts, &m_formulation.pairColumns, &m_formulation.masks}) {
      std::vector<std::pair<double, int>> candidates;  // (score, column), best first
      const double* values = m_relaxation.values();
      for (int c : *group) {
        if (!isIntegral(values[c])) candidates.emplace_back(m_pseudoCosts.score(c, values[c]), c);
      }
      if (candidates.empty()) continue;
      std::sort(candidates.begin(), candidates.end(), std::greater<>());
      if (candidates.size() > kStrongCandidates) candidates.resize(kStrongCandidates);
      if (tryUnreliable(candidates, bound)) {
        for (auto& [score, c] : candidates) score = m_pseudoCosts.score(c, m_relaxation.values()[c]);
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
      }
      return candidates.front().second;
    }
    return -1;
  }

  // Strong branching on the candidates of unreliable pseudo-costs: each side's trial gain is
  // recorded as a pseudo-cost. The node's solution is solved again afterwards. False when
  // nothing was tried.
  bool tryUnreliable(const std::vector<std::pair<double, int>>& candidates, double bound) {
    const long start = m_relaxation.iterations();
    if (m_strongIterations > kStrongShare * (double)start) return false;
    const std::vector<double> values(m_relaxation.values(), m_relaxation.values() + m_relaxation.columns());
    bool tried = false;
    for (const auto& [score, c] : candidates) {
      if (m_pseudoCosts.reliable(c, kReliableRecords)) continue;
      for (int direction : {0, 1}) {
        const double objective = m_relaxation.trialObjective(c, direction, kStrongIterations);
        const double gain = std::min(objective, m_best.objective) - bound;
        m_pseudoCosts.record(c, direction, direction == 1 ? 1 - values[c] : values[c], gain);
      }
      tried = true;
    }
    if (tried) m_relaxation.solve();
    m_strongIterations += m_relaxation.iterations() - start;
    return tried;
  }

  // Without a usable LP solution: branch on the first end-cut or mask not yet fixed.
  bool branchOnFreeDecision(Node& node) {
    for (const std::vector<int>* group : {&m_formulation.cuts, &m_formulation.masks}) {
      for (int c : *group) {
        if (m_relaxation.lower(c) != m_relaxation.upper(c)) return branch(node, c, 0);
      }
    }
    return false;
  }

  bool branch(Node& node, int column, int preferred) {
    const double value = clamp01(m_relaxation.values()[column]);
    const auto distance = [value](int direction) { return direction == 1 ? 1 - value : value; };
    Node other{node.bound, node.fixings, std::make_shared<const Basis>(m_relaxation.basis()),
               column, 1 - preferred, distance(1 - preferred), node.bound};
    other.fixings.emplace_back(column, 1 - preferred);
    m_open.push(std::move(other));
    node.fixings.emplace_back(column, preferred);
    node.column = column;
    node.direction = preferred;
    node.distance = distance(preferred);
    node.parentBound = node.bound;
    m_relaxation.setBounds(column, preferred, preferred);
    return true;
  }

  void startFrom(const Node& node) {
    for (int c = 0; c < m_relaxation.columns(); ++c) m_relaxation.setBounds(c, m_rootLower[c], m_rootUpper[c]);
    for (const auto& [column, value] : node.fixings) m_relaxation.setBounds(column, value, value);
    if (!node.basis) return;
    // The planes that held the parent's solution and left the relaxation since come back: the
    // basis needs them, and they are likely to hold the node's solution too.
    std::vector<int> gone;
    for (const auto& [id, status] : node.basis->tightCuts) {
      if (!m_relaxation.hasCut(id)) {
        m_pool.setInRelaxation(id, true);
        gone.push_back(id);
      }
    }
    addToRelaxation(gone);
    m_relaxation.restore(*node.basis);
  }

  ilpsearch::Result result() {
    ilpsearch::Result result = m_best;
    result.proven = !m_stopped;
    double bound = result.objective;
    if (m_stopped) {
      for (; !m_open.empty(); m_open.pop()) bound = std::min(bound, roundUp(m_open.top().bound));
    }
    // A node stopped before its first relaxation has no bound of its own; the least objective
    // any values can reach bounds it all the same.
    result.bound = std::max(bound, m_model.lowestObjective());
    if (m_options.statistics != nullptr) {
      m_options.statistics->nodes = m_nodes;
      m_options.statistics->cuts = m_cuts;
      m_options.statistics->rows = m_relaxation.rows();
    }
    return result;
  }

  const IlpModel& m_model;
  const Formulation m_formulation;
  Relaxation m_relaxation;
  OddCycleSeparator m_cycles;
  CutPool m_pool;
  const double m_step;
  const Clock::time_point m_deadline;
  const Options m_options;
  ilpsearch::Result m_best;
  std::vector<double> m_rootLower = m_formulation.lower, m_rootUpper = m_formulation.upper;
  std::vector<double> m_reducedCosts;
  std::priority_queue<Node, std::vector<Node>, LaterFirst> m_open;
  PseudoCosts m_pseudoCosts{m_relaxation.columns()};
  const Clock::time_point m_start = Clock::now();
  const Clock::time_point m_rootUntil =
      m_deadline == Clock::time_point::max() ? m_deadline : m_start + std::chrono::duration_cast<Clock::duration>((m_deadline - m_start) * kRootShare);
  std::optional<ilpsearch::Annealing> m_annealing;  // built at the first annealing run
  long m_primalMoves = 0;
  long m_strongIterations = 0;
  int m_primalRuns = 0;
  int m_fruitlessRuns = 0;  // the last annealing runs in a row that found nothing better, at most kMostShareHalvings
  long m_nodes = 0;
  int m_cuts = 0;
  double m_rootBound = -kInfinity;
  bool m_stopped = false;
};

}  // namespace

ilpsearch::Result solveExact(const IlpModel& model, const ilpsearch::Result& incumbent, Clock::time_point deadline,
                             const Options& options) {
  const ilpsearch::Result start = startingSolution(model, incumbent);
  SetupDeadline setup(deadline);
  try {
    setup.check();
    BranchAndCut search(model, start, deadline, options, setup);
    return search.run();
  } catch (const SetupStopped&) {
    return stoppedBeforeSearch(model, start, options);
  }
}

ilpsearch::Result solveFromAnnealing(const IlpModel& model, unsigned long seed, Clock::time_point deadline,
                                     Statistics* statistics) {
  const long moves = std::max(kMinimumMoves, kMovesPerNode * model.nodeCount());
  Options options;
  options.seed = seed;
  options.statistics = statistics;
  return solveExact(model, ilpsearch::anneal(model, seed, moves, deadline), deadline, options);
}

std::string solutionHeader(const ilpsearch::Result& result) {
  // Adding 0.0 turns a bound of -0 into 0, which is how it is written.
  const double bound = (result.proven ? result.objective : result.bound) + 0.0;
  char text[200];
  std::snprintf(text, sizeof text, "# Objective value = %.10g ; optimality proven = %s ; best bound = %.10g",
                result.objective, result.proven ? "yes" : "no", bound);
  return text;
}

}  // namespace exact
