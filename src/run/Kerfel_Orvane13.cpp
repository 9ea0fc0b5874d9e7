/*
 * Drives a whole run: the banner and usage, accepting the command line, then reading the layout,
 * warning about repeated wires, building the graphs, the optional end-cut pre-selection, the
 * colour assignment of every component and the result files. Each long stage runs under a
 * StageProgress whose scope bounds it, and memory is returned to the system between stages
 * whenever no later stage reads what was dropped. The colour assignment goes through
 * RunComponents, an adapter that lets the solver build each component's model from the driver and
 * hand each solution back. A failure while reading or solving removes every result file before it
 * is rethrown.
 */
#include "run/Kerfel_Orvane13.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "layout/DuplicateWires.h"
#include "run/MemoryLimit.h"
#include "run/RunError.h"
#include "run/StageProgress.h"
#include "run/messages.h"
#include "run/vLibTimer.h"

namespace {
// Width of the banner's text lines; the frame is two wider (71 '=').
constexpr int kBannerWidth = 69;

// One usage line: printUsage quotes the option and pads it to 17 columns before the text.
struct OptionHelp {
  const char* option;
  const char* text;
};

// The options after the first four lines of the usage, in the order of the README's table.
constexpr OptionHelp kMoreOptions[] = {
    {"-layer", "followed by an integer, the layer whose BOUNDARY and BOX elements are read (default: 1)"},
    {"-rulescale", "followed by a number, the length rules in the layout's units: spacing, pitch and end-cut limits times it (default: 1)"},
    {"-prslct", "followed by a bool, whether to place unopposed end-cut candidates in advance (default: false)"},
    {"-complete", "followed by a bool, whether the wires set aside by the simplification take masks too (default: false)"},
    {"-simlg", "followed by an integer: <= 0 one component, 1 no simplification, >= 2 both (default: 2)"},
    {"-outlib", "followed by a file name, write the decomposed layer as a text layout"},
    {"-cutlayer", "followed by an integer, the layer of placed end-cuts in -outlib (default: -layer + 100)"},
    {"-markerlayer", "followed by an integer, the layer of markers in -outlib (default: -layer + 101)"},
    {"-report", "followed by a file name, write a JSON report"},
    {"-svg", "followed by a file name, write a picture of the decomposition"},
    {"-svgwin", "followed by x1,y1,x2,y2, draw only this window of the layout"},
    {"-rdb", "followed by a file name, write the findings as a KLayout marker database"},
    {"-solver", "followed by script, fast or exact, how components are solved (default: script)"},
    {"-timelimit", "followed by seconds, a bound on the colour assignment of fast and exact (default: none)"},
    {"-seed", "followed by an integer, the seed of fast and exact (default: 1)"},
    {"-threads", "followed by an integer, the threads of fast and exact (default: 1)"},
    {"-solvertimeout", "followed by seconds, the longest one solver run may take (default: 3600)"},
    {"-maxconflicts", "followed by an integer, end with exit status 3 when more conflicts remain unresolved (default: none)"},
    {"-progress", "followed by seconds, a line on standard error every so many seconds of a long stage, with its share done; 0: none (default: 10 on a terminal, else 0)"},
    {"-maxmemory", "followed by an integer, the MB of memory the run may use (default: the memory available at the start)"},
    {"-algo", "followed by an integer, accepted; no effect"},
    {"-simdg", "followed by an integer, accepted; no effect"},
    {"-readsmall", "followed by a bool, accepted; no effect"},
};

// The run's components for the solver: each model built from the run state, each solution
// stored and checked by the driver.
class RunComponents : public ComponentModels {
 public:
  // Holds a reference to the driver, so it lives only inside colorAssignment's call to
  // solveComponents.
  explicit RunComponents(Kerfel_Orvane13& driver) : m_driver(driver) {}
  int count() const override { return (int)m_driver.m_DGs.size(); }
  long nodeCount(int component) const override { return (long)m_driver.m_DGs[component].size(); }
  std::size_t variableCount(int component) const override { return m_driver.modelVariableCount(component); }
  // A whole run builds each component's model once: what only its building read goes with it,
  // and the freed pages go back to the system before the search takes its own.
  IlpModel build(int component) const override {
    // Sources are released only after the model exists, since releasing them means the model
    // cannot be built again; colorAssignment sized m_modelSourcesReleased before any build, as
    // releaseModelSources requires.
    IlpModel model = m_driver.buildIlpModel(component);
    if (m_driver.m_releasesModelSources) {
      m_driver.releaseModelSources(component);
      returnFreedMemoryAfterModel(model.variables.size());
    }
    return model;
  }
  void take(int component, const IlpModel& model, const Solution& solution) override {
    // Stores and, when results are checked, checks the solution while the model is still alive.
    m_driver.takeSolution(component, model, solution);
  }

 private:
  Kerfel_Orvane13& m_driver;
};

// Splits the padding, with the odd column on the right: a 29-character text gets 40 columns of
// padding, 20 on each side.
void printCentred(FILE* out, const std::string& text) {
  const int pad = kBannerWidth - (int)text.size();
  const int left = pad / 2;
  std::fprintf(out, "%*s%s%*s\n", left, "", text.c_str(), pad - left, "");
}
}  // namespace

void Kerfel_Orvane13::printWelcome() {
  const std::string frame(kBannerWidth + 2, '=');
  std::fprintf(m_out, "\n\n%s\n", frame.c_str());
  printCentred(m_out, "Kerfel_Orvane13 - Version 1.0");
  printCentred(m_out, "Layout decomposition for triple patterning with end-cuts");
  printCentred(m_out, "Conflict graphs, stitch candidates and super-shapes");
  printCentred(m_out, "End-cut candidates between conflicting super-shapes");
  printCentred(m_out, "One 0-1 integer program per independent component");
  printCentred(m_out, "Built on Boost.Graph and Boost.Polygon");
  std::fprintf(m_out, "%s\n", frame.c_str());
}

void Kerfel_Orvane13::printUsage() {
  std::fprintf(m_out, "\n");
  std::fprintf(m_out, "===========        Kerfel_Orvane13 Usage        ==========\n");
  std::fprintf(m_out, "\"-help\"          : showing the command help. \n");
  std::fprintf(m_out, "\"-inlib\"         : followed by input ascii layout name (default: \"c1sim_merged.ascii\"). \n");
  std::fprintf(m_out, "\"-mindp\"         : followed by an integer, indicate the number of coloring space. \n");
  std::fprintf(m_out, "\"-usestitch\"     : followed by a bool, whether allow stitch candidates (default: true)\n");
  // Formats each option like the four hand-written lines above: quoted, left-justified in 17
  // columns.
  for (const OptionHelp& help : kMoreOptions) {
    std::fprintf(m_out, "%-17s: %s\n", ("\"" + std::string(help.option) + "\"").c_str(), help.text);
  }
  std::fprintf(m_out, "\n");
}

// False either after "-help" or after a rejected argument; in both cases the usage has been
// printed.
bool Kerfel_Orvane13::acceptCommandLine(int argc, char** argv) {
  printWelcome();
  if (parseParameters(argc, argv)) return true;
  printUsage();
  return false;
}

void Kerfel_Orvane13::run() {
  // Bad result paths end the run before any reading or solving is done.
  checkOutputPaths();
  try {
    {
      // The reader sets the file's size as the total once it has opened it.
      const StageProgress progress(stderr, "reading the layout", progressSeconds(), m_work, "bytes",
                                   WorkCounter::kUnknownTotal);
      readAll();
    }
    reportRepeatedInput();
    solve();
  } catch (...) {
    removeResultFiles();
    throw;
  }
  checkConflictLimit();
}

void Kerfel_Orvane13::releaseAfterPairSets() {
  // The graph scratch always goes; the wires' relations go only when neither the result files nor
  // the completion read the geometry.
  releaseGraphScratch();
  if (!readsGeometryAfterSolve()) releaseWireRelations();
  returnFreedMemory();
}

void Kerfel_Orvane13::releaseAfterPieceIndex() {
  // When a later stage reads geometry, the wires and their pieces are kept for it.
  if (readsGeometryAfterSolve()) return;
  releaseWireGeometry();
  releaseWireRecords();
  returnFreedMemory();
}

void Kerfel_Orvane13::releaseWireRecords() {
  for (myShape* wire : m_Metals) delete wire;
  // Swapping with empty vectors gives back their capacity as well, which clear would keep.
  std::vector<myShape*>().swap(m_Metals);
  std::vector<WireList>().swap(m_LGs);
}

void Kerfel_Orvane13::reportRepeatedInput() const { reportRepeatedWires(m_out, m_Metals); }

int Kerfel_Orvane13::progressSeconds() const {
  // A given "-progress" (0 included) wins; otherwise 10 seconds on a terminal and 0 (no lines)
  // when standard error is redirected.
  if (m_progressSeconds >= 0) return m_progressSeconds;
  return isatty(STDERR_FILENO) ? kDefaultProgressSeconds : 0;
}

void Kerfel_Orvane13::checkConflictLimit() {
  // -1 means no limit. Example: with "-maxconflicts 2" and 3 unresolved, the run ends with
  // kTooManyConflictsStatus.
  if (m_maxConflicts < 0) return;
  if (m_resultFiles.empty()) printCheckFlags();  // writing the result files printed them
  const int unresolved = totalResultFigures().unresolved;
  if (unresolved > m_maxConflicts) throw runError(kTooManyConflictsStatus, msg::kTooManyConflicts, unresolved, m_maxConflicts);
}

void Kerfel_Orvane13::solve() {
  // Both CPU and wall time are kept for each stage; only the CPU seconds are printed here.
  const double graphStart = vLib::timer(), graphWallStart = vLib::wallTime();
  {
    const StageProgress progress(stderr, "graph construction", progressSeconds(), m_work, "steps", kGraphSteps);
    genGraphs();
  }
  m_graphSeconds = vLib::timer() - graphStart;
  m_graphWallSeconds = vLib::wallTime() - graphWallStart;
  std::fprintf(m_out, msg::kRuntimeGraph, m_graphSeconds);

  if (m_bPreSelect) preSelection();
  // Nothing after the colour assignment builds a model again.
  m_releasesModelSources = true;
  // The outlines and the end-cut candidates' rectangles; the rest went before the end-cut stage.
  if (!readsGeometryAfterSolve()) releaseGeometry();
  returnFreedMemory();

  const double colorStart = vLib::timer(), colorWallStart = vLib::wallTime();
  {
    // The total is the component count; the solver advances m_work as components are solved.
    const StageProgress progress(stderr, "colour assignment", progressSeconds(), m_work, "components",
                                 (long long)m_DGs.size());
    colorAssignment();
    if (m_bComplete) completeSetAsideWires();
  }
  m_colorSeconds = vLib::timer() - colorStart;
  m_colorWallSeconds = vLib::wallTime() - colorWallStart;
  std::fprintf(m_out, msg::kRuntimeColor, m_colorSeconds);
  // Only the exact solver reports proofs and bounds.
  if (m_solverName == "exact") printOptimality();

  // Unscoped, so this stage lasts to the end of solve and covers writeResults.
  const StageProgress progress(stderr, "writing the results", progressSeconds(), m_work, "result files",
                               (long long)m_resultFiles.size());
  writeResults();
}

void Kerfel_Orvane13::printOptimality() const {
  int proven = 0;
  double gap = 0.0;
  for (const SolverFigures& figures : m_solverFigures) {
    // A component without a proof flag counts as unproven.
    proven += figures.quality.proven.value_or(false) ? 1 : 0;
    // Gaps sum only over components with a bound; the objective is recomputed as unresolved
    // conflicts plus m_alpha times stitches.
    if (figures.quality.bound) gap += gapOf(figures.unresolved + m_alpha * figures.stitches, *figures.quality.bound);
  }
  std::fprintf(m_out, msg::kProvenComponents, proven);
  std::fprintf(m_out, msg::kTotalGap, gap);
}

void Kerfel_Orvane13::preSelection() {
  const double start = vLib::timer();
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) {
      // A candidate with an empty conflict range is marked as used in advance.
      if (cut->getCfltIterBegin() == cut->getCfltIterEnd()) cut->setUse(true);
    }
  }
  std::fprintf(m_out, msg::kRuntimePreselect, vLib::timer() - start);
}

void Kerfel_Orvane13::colorAssignment() {
  std::fprintf(m_out, msg::kComponentsAfter, layoutComponentCount());
  m_solverFigures.assign(m_DGs.size(), SolverFigures());
  // m_checks gets an entry per component only when results are checked; otherwise it stays empty
  // and takeSolution never writes to it.
  m_checks.assign(checksResults() ? m_DGs.size() : 0, ComponentCheck());
  m_modelSourcesReleased.assign(m_DGs.size(), 0);
  m_releasedPairCounts.assign(m_DGs.size(), PairCounts());
  // "-timelimit" bounds the whole colour assignment, the building of the models included.
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  RunComponents components(*this);
  solveComponents(components, start);
}

void Kerfel_Orvane13::solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) {
  chosenSolver(limitStart)->solveEach(components);
}

void Kerfel_Orvane13::takeSolution(int component, const IlpModel& model, const Solution& solution) {
  storeSolution(component, model, solution);
  // The check runs against the model passed in, before the solver drops it.
  if (checksResults()) m_checks[component] = checkComponent(component, model);
}

bool Kerfel_Orvane13::checksResults() const { return !m_resultFiles.empty() || m_maxConflicts >= 0; }

std::unique_ptr<Solver> Kerfel_Orvane13::chosenSolver(
    std::optional<std::chrono::steady_clock::time_point> limitStart) const {
  // A copy, so the run's settings are not changed by the per-call output stream, limit start and
  // progress counter.
  SolverSettings settings = m_solverSettings;
  settings.messages = m_out;
  settings.limitStart = limitStart;
  settings.solved = &m_work;
  return makeSolver(m_solverName, settings);
}

void Kerfel_Orvane13::groupILP(int component) {
  // Uses the cached model of modelOf and passes no limit start.
  storeSolution(component, chosenSolver()->solve(modelOf(component), component));
}
