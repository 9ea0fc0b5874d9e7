/*
 * Runs the kerfel flow across MPI ranks by overriding steps of Kerfel_Orvane13, and ranks other
 * than the first print to /dev/null. keepOtherRanksQuiet picks one of two modes, and readAll and
 * every later step read that choice. In own-only mode each rank reads and solves just its own
 * components, and counts, messages, gaps and result records are gathered to rank 0. Otherwise
 * every rank holds the whole layout, the models are split among ranks by size, and all solutions
 * are exchanged. Failures pass through m_ranks.agree, so every rank must reach the same agreements
 * in the same order.
 */
#include "mpi/MpiKerfel.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "layout/DuplicateWires.h"
#include "mpi/ComponentShares.h"
#include "mpi/Failures.h"
#include "mpi/LayoutComponentModels.h"
#include "mpi/SharedComponents.h"
#include "mpi/LayoutParts.h"
#include "mpi/PrintedText.h"
#include "mpi/RegionalComponents.h"
#include "mpi/Ranks.h"
#include "run/ParallelWork.h"
#include "run/ProgramStart.h"
#include "run/messages.h"

namespace fs = std::filesystem;

namespace {

// The fields are written in the order unpackSolution reads them: component, values, given as one
// char per flag, header, proven, then the bound's flag and value.
void packSolution(ByteWriter& out, int component, const Solution& solution) {
  out.put<std::int32_t>(component);
  out.put(solution.values);
  out.put(std::vector<char>(solution.given.begin(), solution.given.end()));
  out.put(solution.header);
  // A proven value of -1 means unknown; otherwise it is 0 or 1.
  out.put<std::int8_t>(solution.quality.proven ? *solution.quality.proven : -1);
  out.put<std::int8_t>(solution.quality.bound.has_value());
  out.put<double>(solution.quality.bound.value_or(0.0));
}

// What reportRepeats prints about the repeats.
std::string repeatsWarning(const std::vector<LocatedRepeat>& repeats) {
  // The text is kept as a string so that rank 0 can print it later in reportRepeatedInput.
  return printedText([&](FILE* out) { reportRepeats(out, repeats); });
}

// The repeats among the wires a rank held by region, as (wire, original, x, y) by layout number.
// Repeated wires have the same bounding box, so the ranks that hold one hold all of its kind.
std::vector<std::int32_t> heldRepeats(const Design& held) {
  // The result is flat, with four ints per repeat, and gatherRepeatedWires reads it back in steps
  // of four.
  std::vector<std::int32_t> found;
  for (const RepeatedWire& repeat : findRepeatedWires(held.m_Metals)) {
    const myShape& wire = *held.m_Metals[(std::size_t)repeat.wire];
    // getWireId gives layout numbers rather than indices into held.m_Metals, so what different
    // ranks send can be merged and deduplicated.
    found.insert(found.end(), {wire.getWireId(), held.m_Metals[(std::size_t)repeat.original]->getWireId(), wire.x1(),
                               wire.y1()});
  }
  return found;
}

// Returns the component the solution is of.
int unpackSolution(ByteReader& in, Solution& solution) {
  const int component = in.get<std::int32_t>();
  solution.values = in.getVector<int>();
  const std::vector<char> given = in.getVector<char>();
  solution.given.assign(given.begin(), given.end());
  solution.header = in.getString();
  const int proven = in.get<std::int8_t>();
  // A negative value leaves proven unset, which means unknown.
  if (proven >= 0) solution.quality.proven = proven != 0;
  const bool bounded = in.get<std::int8_t>() != 0;
  const double bound = in.get<double>();
  // The bound is read even when it is absent, so the reader stays aligned with the next field.
  if (bounded) solution.quality.bound = bound;
  return component;
}

}  // namespace

MpiKerfel::MpiKerfel(Ranks& ranks) : m_ranks(ranks) {
  if (ranks.isFirst()) return;
  // If the open fails, m_out keeps its earlier stream and m_discarded stays null, so the
  // destructor closes nothing.
  m_discarded = std::fopen("/dev/null", "w");
  if (m_discarded != nullptr) m_out = m_discarded;
}

MpiKerfel::~MpiKerfel() {
  if (m_discarded != nullptr) std::fclose(m_discarded);
}

bool MpiKerfel::ownComponentsSuffice() const {
  // The completion needs the removal order over the whole layout, and the script solver is given
  // the models that kerfel writes, byte for byte.
  return !m_bComplete && m_solverName != "script" && m_simLg > 0;
}

void MpiKerfel::keepOtherRanksQuiet() {
  m_ownOnly = ownComponentsSuffice();
  m_gathersResults = m_ownOnly && !m_resultFiles.empty();
  m_recordedFiles = {m_resultFiles.count("-outlib") != 0, m_resultFiles.count("-report") != 0,
                     m_resultFiles.count("-rdb") != 0, m_resultFiles.count("-svg") != 0};
  if (m_ranks.isFirst()) return;
  // Other ranks print no progress and write no result files.
  m_progressSeconds = 0;
  m_resultFiles.clear();
  // Each rank gets its own working subdirectory; for example, "w" on rank 3 becomes "w/rank.3".
  m_solverSettings.workDir += "/rank." + std::to_string(m_ranks.rank());
}

void MpiKerfel::makeRankWorkingDirectory() const {
  if (m_ranks.isFirst() || m_solverName != "script") return;
  const std::string& dir = m_solverSettings.workDir;
  const std::string name = fs::path(dir).filename().string();
  // A symbolic link at that path is refused before anything is created in it.
  if (fs::is_symlink(fs::symlink_status(dir))) throw runError(msg::kWorkingFileNotRegular, name.c_str());
  std::error_code error;
  // A directory that already exists is not an error here, so a rerun reuses it.
  fs::create_directory(dir, error);
  if (error) throw runError(msg::kCannotLock, name.c_str(), error.message().c_str());
}

void MpiKerfel::removeRankWorkingDirectory() const {
  if (m_ranks.isFirst() || m_solverName != "script") return;
  // Only when the solver's files are gone, as they are after a run that succeeds.
  std::error_code ignored;
  // Errors are ignored, and a directory still holding files is left in place.
  if (fs::is_empty(m_solverSettings.workDir, ignored)) fs::remove(m_solverSettings.workDir, ignored);
}

void MpiKerfel::readAll() {
  const int memoryLimit = memoryLimitMegabytes(*this);
  const PartOfLayout place =
      readLayoutInParts(*this, m_ranks, memoryLimit, m_ownOnly ? WiresKept::OwnPart : WiresKept::All);
  m_wiresRead = place.partWires;
  // In own-only mode m_Metals holds only this rank's part, which starts at 0. Otherwise it holds
  // the whole layout, and the part starts at firstWire.
  const auto partBegin = m_Metals.begin() + (m_ownOnly ? 0 : place.firstWire);
  const WireList part(partBegin, partBegin + place.partWires);
  m_regional = findComponentsByRegion(*this, part, place.firstWire, m_ranks, memoryLimit, m_ownOnly);
  // With the whole layout held, the regional components are only checked later, in
  // checkRegionalComponents, against those found over the whole layout.
  if (!m_ownOnly) return;
  // This step uses m_regional.held, so it must follow findComponentsByRegion.
  gatherRepeatedWires();
  m_own = keepOwnComponents(*this, m_regional, place, m_ranks, memoryLimit);
}

void MpiKerfel::gatherRepeatedWires() {
  // Repeated wires may lie in components of different ranks: rank 0 gathers them from the wires
  // every rank held by region, where a rank that held one held its repeats too.
  ByteWriter mine;
  // If any rank fails to pack its repeats, the run ends on every rank before the gather.
  m_ranks.agree(failureOf([&] { mine.put(heldRepeats(*m_regional.held)); }, m_ranks.rank(),
                          memoryLimitMegabytes(*this)));
  const std::vector<std::vector<char>> byRank = m_ranks.gather(mine.bytes(), 0);
  m_ranks.agree(failureOf(
      [&] {
        std::vector<LocatedRepeat> repeats;
        for (const std::vector<char>& bytes : byRank) {
          const std::vector<std::int32_t> found = ByteReader(bytes).getVector<std::int32_t>();
          // The k + 3 < size test skips any incomplete trailing group; for example, 8 ints give
          // two repeats.
          for (std::size_t k = 0; k + 3 < found.size(); k += 4) {
            repeats.push_back({RepeatedWire{found[k], found[k + 1]}, found[k + 2], found[k + 3]});
          }
        }
        // Ranks that held the same wires found the same repeats.
        std::sort(repeats.begin(), repeats.end(), [](const LocatedRepeat& a, const LocatedRepeat& b) {
          return a.repeat.wire < b.repeat.wire;
        });
        repeats.erase(std::unique(repeats.begin(), repeats.end(),
                                  [](const LocatedRepeat& a, const LocatedRepeat& b) {
                                    return a.repeat.wire == b.repeat.wire;
                                  }),
                      repeats.end());
        if (m_ranks.isFirst()) m_repeatedWires = repeatsWarning(repeats);
      },
      m_ranks.rank(), memoryLimitMegabytes(*this)));
}

void MpiKerfel::generateLGs() {
  if (!m_ownOnly) return Kerfel_Orvane13::generateLGs();
  // In own-only mode the rank's own wires are the first m_own.ownWires entries of m_Metals.
  WireList own(m_Metals.begin(), m_Metals.begin() + m_own.ownWires);
  relationMetals(own);
  indepentCmpComputation(own);
  // There is one wire list per component found among the own wires, filled by each wire's
  // component number.
  m_LGs.assign((std::size_t)m_cmpCount, {});
  for (myShape* wire : own) m_LGs[(std::size_t)wire->getCmpId()].push_back(wire);
  for (WireList& lg : m_LGs) {
    // A wire's LG id is its position within its component's list.
    for (std::size_t i = 0; i < lg.size(); ++i) lg[i]->setLgId((int)i);
  }
  checkOwnComponents();
}

void MpiKerfel::checkOwnComponents() const {
  // Both are numbered by their lowest wire, so the own components come in the layout's order.
  bool same = m_LGs.size() == m_own.components.size();
  for (int w = 0; same && w < m_own.ownWires; ++w) {
    // Each wire's local component is mapped to its layout number through m_own.components and
    // compared with what the regional search gave that wire. The run throws if the component
    // counts differ or any wire differs.
    const int component = m_own.components[(std::size_t)m_Metals[(std::size_t)w]->getCmpId()];
    same = component == m_own.componentOfOwnWire[(std::size_t)w];
  }
  if (!same) throw std::logic_error("the components of a rank's own wires differ from those found by region");
}

void MpiKerfel::lgSimplification() {
  Kerfel_Orvane13::lgSimplification();
  // Neighbour pieces are exchanged only after the base simplification has run on this rank's own
  // components.
  if (m_ownOnly) learnNeighbourPieces(*this, m_own, m_ranks, memoryLimitMegabytes(*this));
}

// In own-only mode the counts are of the whole layout, as recorded in m_own, not of this rank's
// wires.
int MpiKerfel::layoutWireCount() const { return m_ownOnly ? m_own.layoutWires : Kerfel_Orvane13::layoutWireCount(); }

int MpiKerfel::layoutInitialComponentCount() const {
  return m_ownOnly ? m_own.layoutComponents : Kerfel_Orvane13::layoutInitialComponentCount();
}

int MpiKerfel::layoutComponentCount() const {
  return m_ownOnly ? m_own.layoutSubComponents : Kerfel_Orvane13::layoutComponentCount();
}

void MpiKerfel::reportRepeatedInput() const {
  if (!m_ownOnly) return Kerfel_Orvane13::reportRepeatedInput();
  // Only rank 0 holds the gathered warning; other ranks print an empty string, to /dev/null.
  std::fputs(m_repeatedWires.c_str(), m_out);
}

void MpiKerfel::checkRegionalComponents() const {
  // The count must match and every recorded wire must have the same component. m_Metals.at throws
  // for a wire number past the layout.
  bool same = m_regional.components == m_cmpCount;
  for (const auto& [wire, component] : m_regional.componentOfWire) {
    same = same && m_Metals.at(wire)->getCmpId() == component;
  }
  if (!same) throw std::logic_error("the components found by region differ from those of the whole layout");
}

void MpiKerfel::solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) {
  if (m_ownOnly) return solveOwnComponents(components, limitStart);
  // Here every rank holds every model, and solveModels decides which ones this rank solves.
  solveAllAtOnce(components, m_solverSettings.threads,
                 [&](const std::vector<const IlpModel*>& models, const std::vector<bool>&) {
                   return solveModels(models, limitStart);
                 });
}

std::vector<Solution> MpiKerfel::solveModels(const std::vector<const IlpModel*>& models,
                                             std::chrono::steady_clock::time_point limitStart) {
  // A rank that failed since the reading, or whose components found by region are not those of
  // the whole layout, ends the run here, on every rank.
  m_ranks.agree(failureOf([&] { checkRegionalComponents(); }, m_ranks.rank(), memoryLimitMegabytes(*this)));
  std::vector<std::size_t> sizes;
  for (const IlpModel* model : models) sizes.push_back(model->variables.size());
  // Models are assigned to ranks by their variable counts, and share marks the ones this rank
  // owns.
  const std::vector<int> owners = ranksBySize(sizes, m_ranks.size());
  std::vector<bool> share(models.size());
  for (std::size_t c = 0; c < models.size(); ++c) share[c] = owners[c] == m_ranks.rank();
  m_componentsSolved = (int)std::count(share.begin(), share.end(), true);

  std::vector<Solution> mine;
  const std::optional<RunError> failure = failureOf(
      [&] {
        if (m_componentsSolved == 0) return;
        makeRankWorkingDirectory();
        const std::unique_ptr<Solver> solver = chosenSolver(limitStart);
        mine = m_componentsSolved == (int)models.size() ? solver->solveAll(models) : solver->solveShare(models, share);
        removeRankWorkingDirectory();
      },
      m_ranks.rank(), memoryLimitMegabytes(*this));
  m_ranks.agree(failure);

  ByteWriter packed;
  for (std::size_t c = 0; c < models.size(); ++c) {
    if (share[c]) packSolution(packed, (int)c, mine[c]);
  }
  // Freed before the all-gather, when every rank comes to hold every solution.
  mine.clear();
  std::vector<Solution> solutions(models.size());
  // All-gather gives every rank every solution; solutions.at throws for a component number out of
  // range.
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

void MpiKerfel::solveOwnComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) {
  m_ownSubComponents.clear();
  for (std::size_t c = 0; c < m_own.components.size(); ++c) {
    // These are the layout numbers of the own sub-components, in own-component order. For example,
    // a firstSubComponent of 7 with 3 sub-components gives 7, 8, 9.
    for (int k = 0; k < m_own.subComponents[c]; ++k) m_ownSubComponents.push_back(m_own.firstSubComponent[c] + k);
  }
  std::vector<ModelSize> ownSizes((std::size_t)components.count());
  // A rank that failed since the reading ends the run here, on every rank.
  m_ranks.agree(failureOf(
      [&] {
        runInParallel(ownSizes.size(), m_solverSettings.threads, [&](std::size_t c) {
          ownSizes[c] = ModelSize{components.nodeCount((int)c), components.variableCount((int)c)};
        });
      },
      m_ranks.rank(), memoryLimitMegabytes(*this)));
  // Each rank's sizes are merged into a list over every sub-component of the layout.
  std::vector<ModelSize> sizes = gatherModelSizes(m_ownSubComponents, ownSizes, m_own.layoutSubComponents, m_ranks);
  const std::vector<int> together =
      componentsAnnealedTogether(sizes, m_ranks.size(), m_solverName, m_solverSettings);
  LayoutComponentModels layout(components, m_ownSubComponents, std::move(sizes));
  SolverSettings settings = m_solverSettings;
  settings.solved = &m_work;
  for (const int component : together) {
    annealTogether(layout, component, settings, m_ranks, memoryLimitMegabytes(*this));
    layout.leaveOut(component);
  }
  m_componentsSolved = components.count();
  m_ranks.agree(failureOf([&] { if (m_componentsSolved > 0) chosenSolver(limitStart)->solveEach(layout); },
                          m_ranks.rank(), memoryLimitMegabytes(*this)));
}

void MpiKerfel::printOptimality() const {
  if (!m_ownOnly) return Kerfel_Orvane13::printOptimality();
  // Summed at rank 0 in the layout's order of the components, as one process sums them.
  m_ranks.agree(std::nullopt);
  ByteWriter mine;
  for (std::size_t c = 0; c < m_solverFigures.size(); ++c) {
    const SolverFigures& figures = m_solverFigures[c];
    mine.put<std::int32_t>(m_ownSubComponents.at(c));
    mine.put<std::int8_t>(figures.quality.proven.value_or(false));
    mine.put<std::int8_t>(figures.quality.bound.has_value());
    const double objective = figures.unresolved + m_alpha * figures.stitches;
    // With a bound, the gap is measured from the objective unresolved plus m_alpha times stitches,
    // and it is 0.0 without one.
    mine.put<double>(figures.quality.bound ? gapOf(objective, *figures.quality.bound) : 0.0);
  }
  const std::vector<std::vector<char>> byRank = m_ranks.gather(mine.bytes(), 0);
  if (!m_ranks.isFirst()) return;
  // Gaps are indexed by layout sub-component, so the sum runs in layout order whatever rank sent
  // each one. Unbounded components count as 0.
  std::vector<std::optional<double>> gaps((std::size_t)m_own.layoutSubComponents);
  int proven = 0;
  for (const std::vector<char>& bytes : byRank) {
    ByteReader in(bytes);
    while (!in.atEnd()) {
      const int component = in.get<std::int32_t>();
      proven += in.get<std::int8_t>();
      const bool bounded = in.get<std::int8_t>() != 0;
      const double gap = in.get<double>();
      if (bounded) gaps.at((std::size_t)component) = gap;
    }
  }
  double gap = 0.0;
  for (const std::optional<double>& g : gaps) gap += g.value_or(0.0);
  std::fprintf(m_out, msg::kProvenComponents, proven);
  std::fprintf(m_out, msg::kTotalGap, gap);
}

void MpiKerfel::checkConflictLimit() {
  if (m_gathersResults) {
    // Rank 0 has every component's figures; the other ranks learn of a failure at the
    // agreement that ends every run.
    if (m_ranks.isFirst()) Kerfel_Orvane13::checkConflictLimit();
    return;
  }
  // Without own-only mode, or with a negative conflict limit, the base check runs.
  if (!m_ownOnly || m_maxConflicts < 0) return Kerfel_Orvane13::checkConflictLimit();
  m_ranks.agree(std::nullopt);
  ByteWriter mine;
  int unresolvedHere = 0;
  for (int c = 0; c < (int)m_checks.size(); ++c) {
    mine.put<std::int32_t>(m_ownSubComponents.at((std::size_t)c));
    mine.put(flagReason(c));
    unresolvedHere += resultFiguresOf(c).unresolved;
  }
  mine.put<std::int32_t>(-1);
  mine.put<std::int32_t>(unresolvedHere);
  const std::vector<std::vector<char>> byRank = m_ranks.gather(mine.bytes(), 0);
  if (!m_ranks.isFirst()) return;
  std::vector<std::string> reasons((std::size_t)m_own.layoutSubComponents);
  int unresolved = 0;
  for (const std::vector<char>& bytes : byRank) {
    ByteReader in(bytes);
    for (int component = in.get<std::int32_t>(); component >= 0; component = in.get<std::int32_t>()) {
      reasons.at((std::size_t)component) = in.getString();
    }
    unresolved += in.get<std::int32_t>();
  }
  for (std::size_t c = 0; c < reasons.size(); ++c) {
    // An empty reason means the component's check passed.
    if (!reasons[c].empty()) std::fprintf(m_out, msg::kCheckFailed, (int)c, reasons[c].c_str());
  }
  // The other ranks learn of the failure at the agreement that ends every run.
  if (unresolved > m_maxConflicts) {
    throw runError(kTooManyConflictsStatus, msg::kTooManyConflicts, unresolved, m_maxConflicts);
  }
}

bool MpiKerfel::checksResults() const { return m_gathersResults || Kerfel_Orvane13::checksResults(); }

void MpiKerfel::writeResults() {
  // Gathering comes first, so the overrides below read m_gathered while the base writes.
  if (m_gathersResults) gatherResultRecords();
  Kerfel_Orvane13::writeResults();
}

void MpiKerfel::gatherResultRecords() {
  m_ranks.agree(std::nullopt);  // a rank that failed since the solving ends the run here, on every rank
  // Every rank reaches this call, since m_recordedFiles was set before rank 0's files were
  // cleared, and layoutPictureDrawn gathers from all ranks.
  if (m_recordedFiles.picture) m_recordedFiles.picture = layoutPictureDrawn();
  const int memoryLimit = memoryLimitMegabytes(*this);
  std::vector<char> mine;
  m_ranks.agree(failureOf(
      [&] { mine = packResultRecords(*this, m_recordedFiles, m_ownSubComponents, m_own.layoutWire, m_own.ownWires); },
      m_ranks.rank(), memoryLimit));
  std::vector<std::vector<char>> byRank = m_ranks.gather(mine, 0);
  // Freed before rank 0 unpacks the gathered records.
  mine = std::vector<char>();
  m_ranks.agree(failureOf(
      [&] {
        // Only rank 0 sets m_gathered, so other ranks keep the base behaviour in the overrides
        // below.
        if (m_ranks.isFirst()) m_gathered = unpackResultRecords(std::move(byRank), m_own.layoutSubComponents);
      },
      m_ranks.rank(), memoryLimit));
}

bool MpiKerfel::layoutPictureDrawn() {
  // The pieces of the whole layout are those of every rank's own wires.
  long long ownPieces = 0;
  // Each rank counts the pieces of its own wires, and the sums from all ranks give the layout's
  // total. picturePieces returns that total in own-only mode.
  for (int w = 0; w < m_own.ownWires; ++w) ownPieces += picturePiecesOf(*m_Metals[(std::size_t)w]);
  const std::vector<long long> byRank = gatherValues(m_ranks, ownPieces);
  m_layoutPicturePieces = std::accumulate(byRank.begin(), byRank.end(), 0LL);
  return pictureDrawn();
}

long long MpiKerfel::picturePieces() const {
  return m_ownOnly ? m_layoutPicturePieces : Kerfel_Orvane13::picturePieces();
}

ComponentSummary MpiKerfel::componentSummary(int component) const {
  if (!m_gathered) return Kerfel_Orvane13::componentSummary(component);
  // The gathered record is used here; .at throws for a component out of range.
  return m_gathered->components.at((std::size_t)component).summary;
}

std::string MpiKerfel::reportEntry(int component) const {
  if (!m_gathered) return Kerfel_Orvane13::reportEntry(component);
  return m_gathered->components.at((std::size_t)component).reportEntry;
}

void MpiKerfel::writeComponentLayout(FILE* out, LayoutPart part, int component) const {
  if (!m_gathered) return Kerfel_Orvane13::writeComponentLayout(out, part, component);
  // The text for the part comes from the gathered record; .at throws for a component or part out
  // of range.
  std::fputs(m_gathered->components.at((std::size_t)component).layout.at((std::size_t)part).c_str(), out);
}

void MpiKerfel::writeSetAsideWires(FILE* out) const {
  if (!m_gathered) return Kerfel_Orvane13::writeSetAsideWires(out);
  std::fputs(m_gathered->setAsideWires.c_str(), out);
}

int MpiKerfel::setAsideWireCount() const {
  return m_gathered ? m_gathered->setAsideWireCount : Kerfel_Orvane13::setAsideWireCount();
}

void MpiKerfel::writeComponentFindings(FILE* out, FindingsPart part, int component, const std::string& cell) const {
  if (!m_gathered) return Kerfel_Orvane13::writeComponentFindings(out, part, component, cell);
  // The findings for the part are printed from the gathered record, and the cell argument goes
  // unused on this path.
  std::fputs(m_gathered->components.at((std::size_t)component).findings.at((std::size_t)part).c_str(), out);
}

void MpiKerfel::writeSetAsideFindings(FILE* out, const std::string& cell) const {
  if (!m_gathered) return Kerfel_Orvane13::writeSetAsideFindings(out, cell);
  // The gathered set-aside findings are printed as they are, so the cell argument is not used
  // here.
  std::fputs(m_gathered->setAsideFindings.c_str(), out);
}

void MpiKerfel::writeComponentPicture(FILE* out, LayoutPart part, int component) const {
  if (!m_gathered) return Kerfel_Orvane13::writeComponentPicture(out, part, component);
  std::fputs(m_gathered->components.at((std::size_t)component).picture.at((std::size_t)part).c_str(), out);
}

void MpiKerfel::writeSetAsidePicture(FILE* out) const {
  if (!m_gathered) return Kerfel_Orvane13::writeSetAsidePicture(out);
  // The set-aside picture comes from the gathered records, which only rank 0 holds.
  std::fputs(m_gathered->setAsidePicture.c_str(), out);
}
