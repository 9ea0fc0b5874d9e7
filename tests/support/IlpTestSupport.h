#pragma once
// Helpers for tests of the model writer, the solver glue and the read-back: a temporary working
// directory, files, PATH, and a component built in memory.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
    for (int k = 0; k < plan.nodes; ++k) dg.push_back(new mySuperShape());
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
    driver.m_endCutMaps.emplace_back();
    for (const ComponentPlan::Cut& cut : plan.cuts) {
      Endcut* e = new Endcut();
      e->setLocalId((int)driver.m_endCuts[component].size());
      e->setCompId(component);
      e->setWireId1(cut.w1);
      e->setWireId2(cut.w2);
      e->setUse(cut.used);
      driver.m_endCuts[component].push_back(e);
      driver.m_endCutMaps[component][{cut.w1, cut.w2}] = e;
    }
    for (std::size_t l = 0; l < plan.cuts.size(); ++l) {
      for (int other : plan.cuts[l].excluded) driver.m_endCuts[component][l]->addCfltCut(driver.m_endCuts[component][other]);
    }
    return component;
  }
};

}  // namespace ilptest
