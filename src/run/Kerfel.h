#pragma once
// Graph construction pipeline, pair sets and end-cut stages. Definitions are split by stage:
//   Kerfel.cpp                  command line and the order of graph construction
//   KerfelPairSets.cpp          conflict and stitch pair sets
//   KerfelEndCuts.cpp           end-cut candidate generation
//   KerfelEndCutCompat.cpp      end-cut compatibility
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "run/Design.h"
#include "endcuts/Endcut.h"
#include "geometry/vLibBoxGrid.h"
#include "solvers/Solver.h"

class shapeEdge;

// The second- and third-smallest of four values.
std::pair<int, int> getNum2Num3(int a, int b, int c, int d);

class Kerfel : public Design {
 public:
  ~Kerfel() override;  // frees the end-cut candidates
  // The compiled end-cut limits; a run reads its own copies in m_rules.
  static constexpr int MINECWIDTH = RunRules().minEcWidth;
  static constexpr int MAXECWIDTH = RunRules().maxEcWidth;
  static constexpr int MINEDGEWIDTH = RunRules().minEdgeWidth;

  bool parseParameters(int argc, char** argv);
  // The graph construction, in kGraphSteps steps counted in m_work: wire relations,
  // simplification, pieces, super-shapes, pair sets, end-cuts.
  void genGraphs();
  static constexpr int kGraphSteps = 6;
  // The counts the run reports are of the whole layout, also where a process holds only part of it.
  virtual int layoutWireCount() const { return (int)m_Metals.size(); }
  virtual int layoutInitialComponentCount() const { return (int)m_LGs.size(); }

  using Design::generateDGs;
  void generateDGs();
  using Design::relationDGs;
  void relationDGs(std::vector<DGraph>& dgs);
  void generateConflictSets();
  void generateStitchSets();

  void generateEndCuts_new();
  Endcut* makeEndcut() { return m_endCutStore.make(); }  // owned by the run until releaseEndCuts
  void releaseEndCuts();
  void releaseNeighbourhoodSearch();
  // The super-shapes' outlines: only the end-cut candidates and the completion of the set-aside
  // wires read them.
  void releaseOutlines(DGraph& dg);
  // What only the graph stages read: the super-shapes' touch and wire sets.
  void releaseGraphScratch();
  // The boxes, pieces, outlines and neighbour sets of the wires and super-shapes and the
  // rectangles of the end-cut candidates: only the result files and the completion of the
  // set-aside wires read them once the graphs are built.
  void releaseGeometry();
  // Of that, the wires' boxes, pieces, vertex lists and neighbour sets and the super-shapes'
  // lists of pieces: the end-cut stage reads the pieces only through the index it is given.
  void releaseWireGeometry();
  // What the run drops once the pair sets are made, and once the index of the pieces is made
  // too, before the end-cut stage: nothing here, a run may read every record afterwards.
  virtual void releaseAfterPairSets() {}
  virtual void releaseAfterPieceIndex() {}
  // The wires' real boxes, vertex lists and neighbour sets and their pieces' neighbour sets
  // (myShape::releaseRelations): of the wires, the end-cut stage reads only the pieces' rectangles.
  void releaseWireRelations();
  // Once a component's model is built, what only its building read: the exclusion lists of its
  // candidates (rows of the model now), their index by node pair, its conflict and stitch pair
  // sets (only their sizes are read later) and its super-shapes' conflict sets. The model cannot
  // be built again after that. m_modelSourcesReleased must have an entry per component before
  // the first call.
  void releaseModelSources(int component);
  bool modelSourcesReleased(int component) const {
    return component < (int)m_modelSourcesReleased.size() && m_modelSourcesReleased[component];
  }
  // The sizes of a component's conflict and stitch pair sets, also once they are released.
  int conflictPairCount(int component) const;
  int stitchPairCount(int component) const;
  bool findEndCut(const shapeEdge* a, const shapeEdge* b, int& xl, int& xh, int& yl, int& yh);
  // Whether the rectangle from (xl, yl) to (xh, yh) may be cut: no piece of a wire reaches into
  // it. Wires without pieces (those set aside by the simplification) are not looked at.
  bool isEndCutOK(int xl, int yl, int xh, int yh);
  // The same, and no box of a wire without pieces reaches into it either.
  bool isFreeOfEveryWire(int xl, int yl, int xh, int yh);
  using FreeSpaceTest = bool (Kerfel::*)(int xl, int yl, int xh, int yh);
  // The rectangles of the end-cut between the outlines of a and b, chosen from the candidates
  // between their edges whose space passes isFree; none when the pair gets no cut.
  std::vector<vLib::vBox> endCutBetween(mySuperShape* a, mySuperShape* b, FreeSpaceTest isFree);
  Endcut* getEndcut(int component, int id1, int id2);
  // Fills m_endCutsByPair of a component from its candidates.
  void indexEndCutsByPair(int component);

  void genEndCutsRelationships();
  // Whether two end-cuts may be placed together: far apart, or compatible (isCmpt).
  bool mayStandTogether(Endcut* a, Endcut* b);
  bool isCmpt(Endcut* a, Endcut* b);
  bool isCmpt(const vLib::vBox& a, const vLib::vBox& b);
  bool isCmpt_E2E(const vLib::vBox& a, const vLib::vBox& b);
  long long genEndCut_E2E(const vLib::vBox& a, const vLib::vBox& b, int& xl, int& yl, int& xh, int& yh);

  // While end-cuts are generated and related, the pieces no longer change: an index of them
  // answers isEndCutOK without a wire-tree search. The outermost scope builds it and drops it.
  class PieceIndexScope {
   public:
    explicit PieceIndexScope(Kerfel& kerfel);
    ~PieceIndexScope();
    PieceIndexScope(const PieceIndexScope&) = delete;
    PieceIndexScope& operator=(const PieceIndexScope&) = delete;

   private:
    Kerfel& m_kerfel;
    bool m_built;
  };
  std::unique_ptr<vLib::vBoxGrid> m_pieceIndex;

  std::vector<PairSet> m_stitchSets;
  std::vector<PairSet> m_conflictSets;
  std::vector<std::vector<Endcut*>> m_endCuts;  // owning
  std::vector<std::vector<int>> m_endCutExclusions;  // per component: its candidates' exclusion lists
  // Per component: the local ids of its candidates in the order of their node pairs (wire ids 1
  // and 2), which getEndcut searches; a pair has at most one candidate.
  std::vector<std::vector<int>> m_endCutsByPair;
  vLib::vLibRTree<Endcut> m_endCutTree;
  vLib::vRecordPool<Endcut> m_endCutStore;  // every candidate of m_endCuts
  std::vector<char> m_modelSourcesReleased;  // per component, see releaseModelSources
  // Per component whose sources are released: the sizes its pair sets had.
  struct PairCounts {
    int conflicts = 0;
    int stitches = 0;
  };
  std::vector<PairCounts> m_releasedPairCounts;
  bool m_bPreSelect = false;
  bool m_bComplete = false;  // "-complete": the set-aside wires take masks after the solve
  bool m_bHelpAsked = false;  // "-help" was given: the usage is wanted, not an error
  int m_maxMemoryMegabytes = 0;  // "-maxmemory"; 0: the memory available at the start
  int m_maxConflicts = -1;       // "-maxconflicts": unresolved conflicts a run may leave; -1: any number
  int m_progressSeconds = -1;    // "-progress": seconds between progress lines; 0: none; -1: not given

  // Result files by the option that asks for them ("-outlib", "-report", "-svg", "-rdb"): the path.
  std::map<std::string, std::string> m_resultFiles;
  int m_cutLayer = -1;       // "-cutlayer": layer of placed end-cuts; -1 is the layer + 100
  int m_markerLayer = -1;    // "-markerlayer": layer of markers; -1 is the layer + 101
  bool m_bSvgWindow = false; // "-svgwin" given: draw only m_svgWindow
  vLib::vBox m_svgWindow;

  // Colour assignment: the solver by its name ("-solver") and what it is told ("-solvertimeout",
  // "-timelimit", "-seed", "-threads"; the solver files' directory).
  std::string m_solverName = "script";
  SolverSettings m_solverSettings;
};
