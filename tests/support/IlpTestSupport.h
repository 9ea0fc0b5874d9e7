#pragma once
// Helpers for tests of the model writer, the solver glue and the read-back: a temporary working
// directory, files, PATH, and a component built in memory.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/Kerfel_Orvane13.h"

namespace ilptest {

// A fresh temporary directory as working directory for the object's lifetime.
class ScopedWorkDir {
 public:
  ScopedWorkDir() : m_previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kerfel_ilp_XXXXXX").string();
    m_path = mkdtemp(pattern.data());
    std::filesystem::current_path(m_path);
  }
  ~ScopedWorkDir() {
    std::filesystem::current_path(m_previous);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::filesystem::path m_previous;
  std::string m_path;
};

// Puts a directory first on PATH for the object's lifetime.
class ScopedPathPrefix {
 public:
  explicit ScopedPathPrefix(const std::string& directory) : m_previous(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (directory + ":" + m_previous).c_str(), 1);
  }
  ~ScopedPathPrefix() { setenv("PATH", m_previous.c_str(), 1); }
  ScopedPathPrefix(const ScopedPathPrefix&) = delete;
  ScopedPathPrefix& operator=(const ScopedPathPrefix&) = delete;

 private:
  std::string m_previous;
};

inline void writeFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

inline std::string readFile(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> readLines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool exists(const std::string& name) { return std::filesystem::exists(name); }

// A component described by its pairs and end-cut candidates (in local-id order).
struct ComponentPlan {
  struct Cut {
    int w1, w2;
    bool used;
    std::vector<int> excluded;  // local ids of the candidates it may not be placed with
  };
  int nodes = 0;
  std::vector<std::pair<int, int>> conflicts;
  std::vector<std::pair<int, int>> stitches;
  std::vector<Cut> cuts;
};

// Adds components to a driver, which owns their super-shapes and candidates as it owns those
// it makes itself. DG ids follow the nodes' addresses, so that sets of node pointers iterate in
// DG-id order.
class ComponentBuilder {
 public:
  int add(Kerfel_Orvane13& driver, const ComponentPlan& plan) {
    const int component = (int)driver.m_DGs.size();
    DGraph dg;
    for (int k = 0; k < plan.nodes; ++k) dg.push_back(driver.makeSuperShape());
    std::sort(dg.begin(), dg.end());
    for (int k = 0; k < plan.nodes; ++k) dg[k]->setDgId(k);
    for (const auto& [i, j] : plan.conflicts) {
      dg[i]->m_conflictSushapes.insert(dg[j]);
      dg[j]->m_conflictSushapes.insert(dg[i]);
    }
    driver.m_DGs.push_back(dg);
    driver.m_conflictSets.emplace_back(plan.conflicts.begin(), plan.conflicts.end());
    driver.m_stitchSets.emplace_back(plan.stitches.begin(), plan.stitches.end());
    driver.m_endCuts.emplace_back();
    for (const ComponentPlan::Cut& cut : plan.cuts) {
      Endcut* e = driver.makeEndcut();
      e->setLocalId((int)driver.m_endCuts[component].size());
      e->setCompId(component);
      e->setWireId1(cut.w1);
      e->setWireId2(cut.w2);
      e->setUse(cut.used);
      driver.m_endCuts[component].push_back(e);
    }
    driver.m_endCutsByPair.resize(component + 1);
    driver.indexEndCutsByPair(component);
    const auto forEachEntry = [&plan](auto add) {
      for (std::size_t l = 0; l < plan.cuts.size(); ++l) {
        for (int other : plan.cuts[l].excluded) add((int)l, other);
      }
    };
    driver.m_endCutExclusions.resize(component + 1);
    layOutExclusions(driver.m_endCuts[component], forEachEntry, driver.m_endCutExclusions[component]);
    return component;
  }
};

// A random component: conflicts between nearby nodes (so triangles and short cycles occur),
// stitches, and candidates on some conflict pairs, a few excluding each other or placed in advance.
inline ComponentPlan randomPlan(std::mt19937& random, int nodes) {
  ComponentPlan plan;
  plan.nodes = nodes;
  auto chance = [&random](int percent) { return (int)(random() % 100) < percent; };
  for (int i = 0; i < nodes; ++i) {
    for (int j = i + 1; j < nodes && j <= i + 3; ++j) {
      if (chance(60)) {
        plan.conflicts.emplace_back(i, j);
        if (chance(60)) plan.cuts.push_back({i, j, chance(10), {}});
      } else if (chance(30)) {
        plan.stitches.emplace_back(i, j);
      }
    }
  }
  for (std::size_t a = 0; a + 1 < plan.cuts.size(); ++a) {
    const std::size_t b = a + 1;
    if (!plan.cuts[a].used && !plan.cuts[b].used && chance(30)) {
      plan.cuts[a].excluded.push_back((int)b);
      plan.cuts[b].excluded.push_back((int)a);
    }
  }
  return plan;
}

// The smallest objective over every mask and end-cut assignment that satisfies the rows.
inline double enumeratedOptimum(const IlpModel& model) {
  std::vector<int> free;
  for (int v = 0; v < (int)model.variables.size(); ++v) {
    const IlpModel::Variable& variable = model.variables[v];
    if (variable.kind == IlpModel::Kind::Node || (variable.kind == IlpModel::Kind::Cut && !variable.placedInAdvance)) {
      free.push_back(v);
    }
  }
  double best = std::numeric_limits<double>::infinity();
  for (long mask = 0; mask < (1L << free.size()); ++mask) {
    std::vector<int> values(model.variables.size(), 0);
    for (int v = 0; v < (int)values.size(); ++v) values[v] = model.variables[v].placedInAdvance ? 1 : 0;
    for (std::size_t k = 0; k < free.size(); ++k) values[free[k]] = (int)((mask >> k) & 1);
    model.completeAuxiliaries(values);
    if (model.firstViolatedRow(values) < 0) best = std::min(best, model.objectiveValue(values));
  }
  return best;
}

}  // namespace ilptest
