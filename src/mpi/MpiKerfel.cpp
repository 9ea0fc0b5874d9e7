#include "mpi/MpiKerfel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "mpi/ComponentShares.h"
#include "mpi/Failures.h"
#include "mpi/LayoutParts.h"
#include "mpi/RegionalComponents.h"
#include "mpi/Ranks.h"
#include "run/ProgramStart.h"

namespace {

void packSolution(ByteWriter& out, int component, const Solution& solution) {
  out.put<std::int32_t>(component);
  out.put(solution.values);
  out.put(std::vector<char>(solution.given.begin(), solution.given.end()));
  out.put(solution.header);
  out.put<std::int8_t>(solution.quality.proven ? *solution.quality.proven : -1);
  out.put<std::int8_t>(solution.quality.bound.has_value());
  out.put<double>(solution.quality.bound.value_or(0.0));
}

// Returns the component the solution is of.
int unpackSolution(ByteReader& in, Solution& solution) {
  const int component = in.get<std::int32_t>();
  solution.values = in.getVector<int>();
  const std::vector<char> given = in.getVector<char>();
  solution.given.assign(given.begin(), given.end());
  solution.header = in.getString();
  const int proven = in.get<std::int8_t>();
  if (proven >= 0) solution.quality.proven = proven != 0;
  const bool bounded = in.get<std::int8_t>() != 0;
  const double bound = in.get<double>();
  if (bounded) solution.quality.bound = bound;
  return component;
}

}  // namespace

MpiKerfel::MpiKerfel(Ranks& ranks) : m_ranks(ranks) {
  if (ranks.isFirst()) return;
  m_discarded = std::fopen("/dev/null", "w");
  if (m_discarded != nullptr) m_out = m_discarded;
}

MpiKerfel::~MpiKerfel() {
  if (m_discarded != nullptr) std::fclose(m_discarded);
}

void MpiKerfel::keepOtherRanksQuiet() {
  if (m_ranks.isFirst()) return;
  m_progressSeconds = 0;
  m_resultFiles.clear();
}

void MpiKerfel::readAll() {
  m_wiresRead = readLayoutInParts(*this, m_ranks, memoryLimitMegabytes(*this));
  int firstWire = 0;
  const std::vector<int> partWires = gatherValues(m_ranks, m_wiresRead);
  for (int r = 0; r < m_ranks.rank(); ++r) firstWire += partWires[r];
  m_regional = findComponentsByRegion(*this, firstWire, m_wiresRead, m_ranks, memoryLimitMegabytes(*this));
}

void MpiKerfel::checkRegionalComponents() const {
  bool same = m_regional.components == m_cmpCount;
  for (const auto& [wire, component] : m_regional.componentOfWire) {
    same = same && m_Metals.at(wire)->getCmpId() == component;
  }
  if (!same) throw std::logic_error("the components found by region differ from those of the whole layout");
}

void MpiKerfel::solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) {
  solveAllAtOnce(components, m_solverSettings.threads,
                 [&](const std::vector<const IlpModel*>& models) { return solveModels(models, limitStart); });
}

std::vector<Solution> MpiKerfel::solveModels(const std::vector<const IlpModel*>& models,
                                             std::chrono::steady_clock::time_point limitStart) {
  // A rank that failed since the reading, or whose components found by region are not those of
  // the whole layout, ends the run here, on every rank.
  m_ranks.agree(failureOf([&] { checkRegionalComponents(); }, m_ranks.rank(), memoryLimitMegabytes(*this)));
  // The script solver's files have fixed names in the working directory: rank 0 solves all.
  const int solvingRanks = m_solverName == "script" ? 1 : m_ranks.size();
  std::vector<std::size_t> sizes;
  for (const IlpModel* model : models) sizes.push_back(model->variables.size());
  const std::vector<int> owners = ranksBySize(sizes, solvingRanks);
  std::vector<bool> share(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) share[c] = owners[c] == m_ranks.rank();
  m_componentsSolved = (int)std::count(share.begin(), share.end(), true);

  std::vector<Solution> mine;
  const std::optional<RunError> failure = failureOf(
      [&] {
        if (m_componentsSolved == 0) return;
        const std::unique_ptr<Solver> solver = chosenSolver(limitStart);
        mine = m_componentsSolved == (int)models.size() ? solver->solveAll(models) : solver->solveShare(models, share);
      },
      m_ranks.rank(), memoryLimitMegabytes(*this));
  m_ranks.agree(failure);

  ByteWriter packed;
  for (std::size_t c = 0; c < models.size(); ++c) {
    if (share[c]) packSolution(packed, (int)c, mine[c]);
  }
  mine.clear();
  std::vector<Solution> solutions(models.size());
  for (const std::vector<char>& bytes : m_ranks.allGather(packed.bytes())) {
    ByteReader in(bytes);
    while (!in.atEnd()) {
      Solution solution;
      const int component = unpackSolution(in, solution);
      solutions.at(component) = std::move(solution);
    }
  }
  return solutions;
}
