#pragma once
// The driver of a run: graph construction, optional end-cut pre-selection, one integer program
// per component solved by the chosen solver, and the result files. Definitions are split by
// stage:
//   run/Kerfel_Orvane13.cpp              banner, usage, solve, pre-selection, colour assignment
//   model/Kerfel_Orvane13IlpWriter.cpp   building and writing the model of a component
//   model/Kerfel_Orvane13Check.cpp       judging a component's result against its model
//   solvers/Kerfel_Orvane13Readback.cpp  storing a solution into the layout records
//   solvers/Kerfel_Orvane13Completion.cpp  masks for the set-aside wires ("-complete")
//   results/ResultFiles.cpp              the result files: which, and how they are written
//   results/Kerfel_Orvane13Results.cpp   the decomposed layout and the report
//   results/Kerfel_Orvane13Picture.cpp   the picture
//   results/Kerfel_Orvane13ReportDatabase.cpp  the findings for a layout viewer's marker browser
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/ComponentCheck.h"
#include "model/IlpModel.h"
#include "run/Kerfel.h"
#include "solvers/Solver.h"

// What the result files show of one component's solution.
struct ResultFigures {
  int candidates = 0;  // end-cut candidates
  int placed = 0;      // placed end-cuts
  int unresolved = 0;  // conflicts left
  int stitches = 0;    // stitches used
  double objective = 0.0;
  bool agrees = true;  // the objective is the one the masks and end-cuts give
};

// What the report and standard output give of one component.
struct ComponentSummary {
  ResultFigures figures;
  int nodes = 0;
  int conflictPairs = 0;
  int stitchPairs = 0;
  std::string flagReason;  // why its check flags it, or empty
};

// The parts of the decomposed layout written component by component, each for all components
// before the next (the wires without a super-shape come between the first two). The picture
// draws the same parts in the same order, after the wires without a super-shape.
enum class LayoutPart { Masks, EndCuts, Markers };

// The items of the marker database written component by component, each part for all components
// before the next (the completion's conflicts come after the first, the wires without a
// super-shape after the second).
enum class FindingsPart { Conflicts, Stitches, Flagged };

class Kerfel_Orvane13 : public Kerfel {
 public:
  // The banner, then the command line; false when the run is not to go on (after "-help", or
  // after a rejected argument with the usage printed: m_bHelpAsked tells which).
  bool acceptCommandLine(int argc, char** argv);
  // The whole run as the command line set it up: result paths checked, layout read, graphs
  // built, components solved, result files written. Errors end it with a RunError.
  void run();

  void solve() override;
  void printWelcome();
  void printUsage();
  void preSelection();
  void colorAssignment();
  // Every component solved by the chosen solver, its model built for the solve and dropped once
  // the solution is stored and checked (a program running on several processes splits the
  // components between them); the time limit counts from limitStart.
  virtual void solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart);
  // With "-solver exact": how many components are proven optimal, and the sum of the gaps
  // between each solution's objective and its bound.
  virtual void printOptimality() const;
  virtual int layoutComponentCount() const { return (int)m_DGs.size(); }  // after the simplification
  // The warning about wires the input repeats, if any.
  virtual void reportRepeatedInput() const;
  void groupILP(int component);

  IlpModel buildIlpModel(int component);
  std::size_t modelVariableCount(int component);  // of the model buildIlpModel would build
  // Built from the run state on first use, then kept: the model of a single component's solve
  // (groupILP, writeIlpFile, parseIlpSolution) and of its check after that.
  const IlpModel& modelOf(int component);
  void buildModels();                      // of every component, on the solver's threads
  void writeIlpFile(int component);
  // A short end-cut cycle of a conflict pair: a third node with a candidate to each of the two.
  bool searchShortEndCutCycle(int component, int id1, int id2, std::vector<int>& thirds, std::vector<int>& cuts1,
                              std::vector<int>& cuts2);
  // Per node of a component, its candidates' other nodes with the candidate, by node number.
  using CutsByNode = std::vector<std::vector<std::pair<int, Endcut*>>>;
  CutsByNode cutsByNode(int component) const;
  // The same search with the component's candidates by node, which lets it merge two short
  // lists instead of looking at every common conflict neighbour.
  bool searchShortEndCutCycle(int component, int id1, int id2, const CutsByNode& cuts, std::vector<int>& thirds,
                              std::vector<int>& cuts1, std::vector<int>& cuts2) const;
  void parseIlpSolution(int component);
  // Checks every value of a solution of the component's model and stores the masks and placed
  // end-cuts into the layout records; a value out of range ends the run.
  void storeSolution(int component, const Solution& solution);  // of modelOf(component)
  void storeSolution(int component, const IlpModel& model, const Solution& solution);
  // A solution of the colour assignment: stored, and checked against the model it solves
  // before the solver drops that model when the run uses the checks (checksResults).
  void takeSolution(int component, const IlpModel& model, const Solution& solution);
  virtual bool checksResults() const;  // for the result files or "-maxconflicts"
  // Whether a stage after the solve reads the boxes and outlines of the layout records: the
  // result files and the completion of the set-aside wires.
  bool readsGeometryAfterSolve() const { return checksResults() || m_bComplete; }
  // The graph stages' scratch, and without readsGeometryAfterSolve the wires' relations; once the
  // index of the pieces is made, the wires, their pieces and the super-shapes' lists of pieces
  // (releaseWireGeometry, releaseWireRecords). The end-cut stage, whose scratch sets the peak of
  // graph construction, reads none of them (the pieces only through the index).
  void releaseAfterPairSets() override;
  void releaseAfterPieceIndex() override;
  // The wire records themselves (m_Metals and the components' lists of them).
  virtual void releaseWireRecords();
  // With "-complete", after every component is solved: each wire set aside by the
  // simplification takes a mask, in the reverse of the removal order.
  void completeSetAsideWires();

  std::vector<int> solutionValues(int component, const IlpModel& model) const;
  ComponentCheck checkComponent(int component);  // against modelOf(component)
  ComponentCheck checkComponent(int component, const IlpModel& model) const;

  // Each result path may be written and is none of the input, another result or a working
  // file of the run; the layers of the decomposed layout differ. Errors end the run.
  void checkOutputPaths() const;
  void checkOutputLayers() const;
  virtual void writeResults();
  // After a failed run: no result file, not even one of an earlier run, may look like its own.
  void removeResultFiles() const;
  void printCheckFlags() const;  // a line per component whose check flags it
  void writeResultLayout(FILE* out) const;
  void writeReport(FILE* out) const;
  void printResultFigures() const;
  // Ends the run with kTooManyConflictsStatus when more conflicts are left than "-maxconflicts".
  virtual void checkConflictLimit();
  // Seconds between progress lines: "-progress", or by default 10 when standard error is a
  // terminal and none otherwise.
  int progressSeconds() const;
  static constexpr int kDefaultProgressSeconds = 10;
  ResultFigures totalResultFigures() const;  // of all components, the completion's conflicts included
  // Whether the picture is drawn: through a window, or when the layout's pieces are few enough
  // (pictureFits warns when not).
  bool pictureDrawn() const;
  bool pictureFits() const;
  // The pieces the picture draws of the whole layout, and of one wire.
  virtual long long picturePieces() const;
  static long long picturePiecesOf(const myShape& wire);
  void writePicture(FILE* out) const;
  void writeReportDatabase(FILE* out) const;
  // Why a checked component is flagged (a violated row, or two objectives), or empty.
  std::string flagReason(int component) const;

  // What the result files write of each component and of the wires without a super-shape: by
  // default from this process's graphs (a run on several processes writes those of components
  // held elsewhere as their processes sent them).
  virtual ComponentSummary componentSummary(int component) const { return summaryOf(component); }
  virtual std::string reportEntry(int component) const { return reportEntryOf(component, component); }
  virtual void writeComponentLayout(FILE* out, LayoutPart part, int component) const;
  virtual void writeSetAsideWires(FILE* out) const;
  virtual int setAsideWireCount() const;
  // Of a checked component of this process; its entry in the report under the given number.
  ComponentSummary summaryOf(int component) const;
  std::string reportEntryOf(int component, int number) const;
  void writeSetAsideWire(FILE* out, const myShape& wire) const;  // when it has no super-shape
  // What the marker database writes of each component and of the wires without a super-shape,
  // alike; cell is the text of the cell its items name (findingsCell).
  virtual void writeComponentFindings(FILE* out, FindingsPart part, int component, const std::string& cell) const {
    writeFindingsOf(out, part, component, component, cell);
  }
  virtual void writeSetAsideFindings(FILE* out, const std::string& cell) const;
  std::string findingsCell() const;  // the input's top structure, as XML text
  // Of a checked component of this process; a flagged one is named by the given number.
  void writeFindingsOf(FILE* out, FindingsPart part, int component, int number, const std::string& cell) const;
  // Of a wire without a super-shape: nothing when the completion gave it a mask.
  void writeSetAsideFinding(FILE* out, const myShape& wire, const std::string& cell) const;
  // What the picture draws of each component and of the wires without a super-shape, alike.
  virtual void writeComponentPicture(FILE* out, LayoutPart part, int component) const {
    writePictureOf(out, part, component);
  }
  virtual void writeSetAsidePicture(FILE* out) const;
  void writePictureOf(FILE* out, LayoutPart part, int component) const;  // of a checked component of this process
  void writeSetAsideWirePicture(FILE* out, const myShape& wire) const;   // when it has no super-shape

  std::vector<SolverFigures> m_solverFigures;  // per component, from its solution
  std::vector<ComponentCheck> m_checks;        // per component as each is solved; none unless checksResults()
  std::vector<std::unique_ptr<IlpModel>> m_models;  // per component, those modelOf built
  // With "-complete": the mask of every wire without a super-shape, by wire id (INIT_COLOR for
  // the others), for every conflict the completion left, the closest boxes of its two sides, and
  // the end-cuts it placed.
  std::vector<int> m_setAsideMasks;
  std::vector<std::pair<const myBox*, const myBox*>> m_completionConflicts;
  std::vector<std::unique_ptr<Endcut>> m_completionCuts;
  // Whether the colour assignment releases what only the building of each model read (see
  // releaseModelSources): in a whole run (solve), which builds no model after it.
  bool m_releasesModelSources = false;
  double m_graphSeconds = 0.0;
  double m_colorSeconds = 0.0;
  double m_graphWallSeconds = 0.0;  // elapsed, not CPU, time of the same stages
  double m_colorWallSeconds = 0.0;

 protected:
  ResultFigures resultFiguresOf(int component) const;  // of a checked component of this process
  // The one "-solver" names, told what the run sets; its time limit counts from limitStart, when given.
  std::unique_ptr<Solver> chosenSolver(std::optional<std::chrono::steady_clock::time_point> limitStart = {}) const;

 private:
  const SolverFigures& figuresOf(int component) const;
  int setAsideMaskOf(const myShape& wire) const;  // INIT_COLOR without one
  // Markers of a checked component's unresolved conflicts and used stitches, in layout units.
  std::vector<vLib::vBox> conflictMarkers(int component, int minSize) const;
  std::vector<vLib::vBox> stitchMarkers(int component, int minSize) const;
  // Markers of the conflicts the completion of the set-aside wires left ("-complete").
  std::vector<vLib::vBox> completionMarkers(int minSize) const;
  // The part of the layout the picture shows: the window given, or the layout's bounds.
  vLib::vBox pictureWindow() const;
};
