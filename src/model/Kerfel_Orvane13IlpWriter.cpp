#include "run/Kerfel_Orvane13.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "run/messages.h"
#include "geometry/vLibCheck.h"
#include "run/ParallelWork.h"
#include "solvers/vLibGurobi.h"

namespace {

// The entry of a per-component container, or an empty one when the container has none.
template <class T>
const T& entryOf(const std::vector<T>& perComponent, int component) {
  static const T empty;
  return component < (int)perComponent.size() ? perComponent[component] : empty;
}

using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

// A conflict pair with its own end-cut candidate (null when it has none) and, when it has
// none, its short end-cut cycles.
struct ConflictPair {
  int i;
  int j;
  Endcut* cut;
  std::vector<int> cuts1, cuts2;  // the two candidates of each cycle
  int variable = -1;              // its c_ variable
  int firstCycle = 0;             // its first g_ number
  // Open: the pair is not resolved in advance by a pre-selected candidate, so it has a c_ variable.
  bool open() const { return cut == nullptr || !cut->getUse(); }
};

// Builds the model of one component: variables in the order c_, s_, x_, e_, g_, then rows in
// the order conflicts, stitches, candidate exclusions, candidate colours.
class ModelBuilder {
 public:
  ModelBuilder(Kerfel_Orvane13& driver, int component) : m_driver(driver), m_component(component) {
    vCheck(!driver.modelSourcesReleased(component), "Kerfel_Orvane13");
    const Kerfel_Orvane13::CutsByNode cutsByNode = driver.cutsByNode(component);
    std::vector<int> thirds;
    m_conflicts.reserve(entryOf(driver.m_conflictSets, component).size());
    for (const std::pair<int, int>& pair : entryOf(driver.m_conflictSets, component)) {
      ConflictPair conflict{pair.first, pair.second, driver.getEndcut(component, pair.first, pair.second), {}, {}};
      if (conflict.cut == nullptr) {
        driver.searchShortEndCutCycle(component, pair.first, pair.second, cutsByNode, thirds, conflict.cuts1,
                                      conflict.cuts2);
      }
      m_conflicts.push_back(conflict);
    }
  }

  IlpModel build() {
    reserveVariables();
    addVariables();
    reserveRows();
    addConflictRows();
    addStitchRows();
    addExclusionRows();
    addCandidateColorRows();
    return std::move(m_model);
  }

  std::size_t variableCount() const {
    std::size_t count = stitches().size() + entryOf(m_driver.m_DGs, m_component).size() + cuts().size();
    for (const ConflictPair& pair : m_conflicts) count += (pair.open() ? 1 : 0) + pair.cuts1.size();
    return count;
  }

 private:
  // Room for every variable at once, as for the rows below.
  void reserveVariables() {
    const std::size_t count = variableCount();
    m_model.variables.reserve(count);
    m_model.objective.reserve(count);
  }

  void addVariables() {
    for (ConflictPair& pair : m_conflicts) {
      if (pair.open()) pair.variable = m_model.addVariable(Kind::Conflict, pair.i, pair.j, 1.0);
    }
    for (const std::pair<int, int>& pair : stitches()) {
      m_stitchVariables.push_back(m_model.addVariable(Kind::Stitch, pair.first, pair.second, m_driver.m_alpha));
    }
    const int nodes = (int)entryOf(m_driver.m_DGs, m_component).size();
    for (int k = 0; k < nodes; ++k) m_nodeVariables.push_back(m_model.addVariable(Kind::Node, k));
    for (Endcut* cut : cuts()) {
      m_cutVariables.push_back(m_model.addVariable(Kind::Cut, cut->getLocalId(), -1, 0.0, cut->getUse()));
    }
    int cycles = 0;
    for (ConflictPair& pair : m_conflicts) {
      pair.firstCycle = cycles;
      cycles += (int)pair.cuts1.size();
    }
    for (int m = 0; m < cycles; ++m) m_cycleVariables.push_back(m_model.addVariable(Kind::Cycle, m));
  }

  // Room for every row at once: large models would otherwise be copied as they grow.
  void reserveRows() {
    std::size_t rows = 2 * stitches().size(), terms = 6 * stitches().size();
    for (const ConflictPair& pair : m_conflicts) {
      if (!pair.open()) continue;
      const std::size_t cycles = pair.cuts1.size();
      rows += 2 + 3 * cycles;
      terms += pair.cut != nullptr ? 8 : 6 + 9 * cycles;
    }
    std::size_t listed = 0;  // exclusions, each in the lists of both its end-cuts
    for (Endcut* cut : cuts()) listed += (std::size_t)std::distance(cut->getCfltIterBegin(), cut->getCfltIterEnd());
    rows += listed / 2 + 2 * cuts().size();
    terms += listed + 6 * cuts().size();
    m_model.rows.reserve(rows);
    m_model.reserveTerms(terms);
  }

  void addConflictRows() {
    for (const ConflictPair& pair : m_conflicts) {
      if (!pair.open()) continue;
      const int xi = m_nodeVariables[pair.i], xj = m_nodeVariables[pair.j];
      if (pair.cut != nullptr) {
        const int e = m_cutVariables[pair.cut->getLocalId()];
        m_model.addRow({{xi, 1}, {xj, 1}, {pair.variable, -1}, {e, -1}}, Sense::AtMost, 1);
        m_model.addRow({{xi, 1}, {xj, 1}, {pair.variable, 1}, {e, 1}}, Sense::AtLeast, 1);
        continue;
      }
      // Without a candidate of its own: the pair's placed short cycles enter both rows negatively.
      const int cycles = (int)pair.cuts1.size();
      for (const int sign : {-1, 1}) {
        std::vector<IlpModel::Term> row = {{xi, 1}, {xj, 1}, {pair.variable, sign}};
        for (int t = 0; t < cycles; ++t) row.push_back({m_cycleVariables[pair.firstCycle + t], -1});
        m_model.addRow(row, sign < 0 ? Sense::AtMost : Sense::AtLeast, 1);
      }
      for (int t = 0; t < cycles; ++t) {
        const int a = m_cutVariables[pair.cuts1[t]], b = m_cutVariables[pair.cuts2[t]];
        const int g = m_cycleVariables[pair.firstCycle + t];
        m_model.addRow({{a, 1}, {b, 1}, {g, -1}}, Sense::AtMost, 1);
        m_model.addRow({{a, 1}, {g, -1}}, Sense::AtLeast, 0);
        m_model.addRow({{b, 1}, {g, -1}}, Sense::AtLeast, 0);
      }
    }
  }

  void addStitchRows() {
    int s = 0;
    for (const std::pair<int, int>& pair : stitches()) {
      const int xi = m_nodeVariables[pair.first], xj = m_nodeVariables[pair.second], v = m_stitchVariables[s++];
      m_model.addRow({{xi, 1}, {xj, -1}, {v, -1}}, Sense::AtMost, 0);
      m_model.addRow({{xj, 1}, {xi, -1}, {v, -1}}, Sense::AtMost, 0);
    }
  }

  // Candidate lists are symmetric: each conflicting couple gets one row, from its lower id.
  void addExclusionRows() {
    for (Endcut* cut : cuts()) {
      const int a = cut->getLocalId();
      for (auto other = cut->getCfltIterBegin(); other != cut->getCfltIterEnd(); ++other) {
        const int b = *other;
        if (a < b) m_model.addRow({{m_cutVariables[a], 1}, {m_cutVariables[b], 1}}, Sense::AtMost, 1);
      }
    }
  }

  // A candidate that is still to be decided may only be placed between nodes of equal value.
  void addCandidateColorRows() {
    for (Endcut* cut : cuts()) {
      if (cut->getUse()) continue;
      const int e = m_cutVariables[cut->getLocalId()];
      const int x1 = m_nodeVariables[cut->getWireId1()], x2 = m_nodeVariables[cut->getWireId2()];
      m_model.addRow({{e, 1}, {x1, 1}, {x2, -1}}, Sense::AtMost, 1);
      m_model.addRow({{e, 1}, {x2, 1}, {x1, -1}}, Sense::AtMost, 1);
    }
  }

  const PairSet& stitches() const { return entryOf(m_driver.m_stitchSets, m_component); }
  const std::vector<Endcut*>& cuts() const { return entryOf(m_driver.m_endCuts, m_component); }

  Kerfel_Orvane13& m_driver;
  const int m_component;
  std::vector<ConflictPair> m_conflicts;
  std::vector<int> m_stitchVariables, m_nodeVariables, m_cutVariables, m_cycleVariables;
  IlpModel m_model;
};

}  // namespace

IlpModel Kerfel_Orvane13::buildIlpModel(int component) { return ModelBuilder(*this, component).build(); }

std::size_t Kerfel_Orvane13::modelVariableCount(int component) {
  return ModelBuilder(*this, component).variableCount();
}

void Kerfel_Orvane13::writeIlpFile(int component) {
  modelOf(component).writeLpFile(vLib::solverFile(m_solverSettings.workDir, vLib::inIlpName));
}

bool Kerfel_Orvane13::searchShortEndCutCycle(int component, int id1, int id2, std::vector<int>& thirds,
                                             std::vector<int>& cuts1, std::vector<int>& cuts2) {
  return searchShortEndCutCycle(component, id1, id2, cutsByNode(component), thirds, cuts1, cuts2);
}

// A candidate is found by its pair (smaller, larger node), so only keys of that form are listed
// (a pair of equal nodes once).
Kerfel_Orvane13::CutsByNode Kerfel_Orvane13::cutsByNode(int component) const {
  CutsByNode byNode(entryOf(m_DGs, component).size());
  auto list = [&byNode](int node, int other, Endcut* cut) {
    if (node >= 0 && node < (int)byNode.size()) byNode[node].emplace_back(other, cut);
  };
  const std::vector<Endcut*>& candidates = entryOf(m_endCuts, component);
  for (int l : entryOf(m_endCutsByPair, component)) {
    Endcut* cut = candidates[l];
    const int first = cut->getWireId1(), second = cut->getWireId2();
    if (first > second) continue;
    list(first, second, cut);
    if (first != second) list(second, first, cut);
  }
  for (auto& cuts : byNode) std::sort(cuts.begin(), cuts.end());
  return byNode;
}

bool Kerfel_Orvane13::searchShortEndCutCycle(int component, int id1, int id2, const CutsByNode& cuts,
                                             std::vector<int>& thirds, std::vector<int>& cuts1,
                                             std::vector<int>& cuts2) const {
  thirds.clear();
  cuts1.clear();
  cuts2.clear();
  const DGraph& dg = m_DGs[component];
  mySuperShape* psushape1 = dg[id1];
  mySuperShape* psushape2 = dg[id2];
  vCheck(psushape1->getDgId() == id1, "Kerfel_Orvane13");
  vCheck(psushape2->getDgId() == id2, "Kerfel_Orvane13");
  if (id1 >= (int)cuts.size() || id2 >= (int)cuts.size()) return false;

  // Third nodes k with a candidate to id1 and one to id2, in ascending order: the two lists
  // merged. The third node also conflicts with both (as a candidate's nodes do).
  const auto& of1 = cuts[id1];
  const auto& of2 = cuts[id2];
  for (auto a = of1.begin(), b = of2.begin(); a != of1.end() && b != of2.end();) {
    if (a->first < b->first) {
      ++a;
    } else if (b->first < a->first) {
      ++b;
    } else {
      const int k = a->first;
      if (k != id2 && k >= 0 && k < (int)dg.size() && psushape1->m_conflictSushapes.count(dg[k]) != 0 &&
          psushape2->m_conflictSushapes.count(dg[k]) != 0) {
        thirds.push_back(k);
        cuts1.push_back(a->second->getLocalId());
        cuts2.push_back(b->second->getLocalId());
      }
      ++a;
      ++b;
    }
  }
  return !thirds.empty();
}

const IlpModel& Kerfel_Orvane13::modelOf(int component) {
  if ((int)m_models.size() <= component) m_models.resize(component + 1);
  if (!m_models[component]) m_models[component] = std::make_unique<IlpModel>(buildIlpModel(component));
  return *m_models[component];
}

void Kerfel_Orvane13::buildModels() {
  if (m_models.size() < m_DGs.size()) m_models.resize(m_DGs.size());
  // The largest components first, so that the threads finish together.
  std::vector<int> bySize((std::size_t)m_DGs.size());
  for (int c = 0; c < (int)m_DGs.size(); ++c) bySize[c] = c;
  std::stable_sort(bySize.begin(), bySize.end(), [this](int a, int b) { return m_DGs[a].size() > m_DGs[b].size(); });
  runInParallel(bySize.size(), m_solverSettings.threads, [&](std::size_t k) { modelOf(bySize[k]); });
}
