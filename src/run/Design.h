#pragma once
// The run state shared by all stages, and the stages from reading the layout to the
// decomposition-graph relations. Definitions are split by stage:
//   DesignReader.cpp          reading the text layout
//   DesignRelations.cpp       wire relations, power rails, components
//   DesignSimplification.cpp  layout-graph simplification
//   DesignProjection.cpp      stitch candidates and pieces
//   DesignSuperShapes.cpp     super-shape construction and the stitch rules
//   DesignDGRelations.cpp     node relations, numbering and pair sets
#include <climits>
#include <cstdio>
#include <iosfwd>
#include <istream>
#include <optional>
#include <set>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "layout/CoordinateScale.h"
#include "layout/myShape.h"
#include "run/WorkCounter.h"
#include "run/global.h"
#include "layout/mySuperShape.h"
#include "geometry/vLibFlatSet.h"
#include "geometry/vLibRTree.h"
#include "geometry/vLibRecordPool.h"

// Node pairs (smaller, larger) in ascending order; a large layout has millions of them.
using PairSet = vLib::vFlatSet<std::pair<int, int>>;
using WireList = std::vector<myShape*>;
using DGraph = std::vector<mySuperShape*>;

// A line start in the layout file: its byte offset and the number of lines before it.
struct ReadPosition {
  long long offset = 0;
  int linesBefore = 0;
};

class Design {
 public:
  Design();
  virtual ~Design();
  Design(const Design&) = delete;
  Design& operator=(const Design&) = delete;

  virtual void solve() = 0;

  // Reading the layout (a program reading it in parts on several processes overrides readAll)
  virtual void readAll();
  void checkLayoutName() const;           // a text layout's name, or an error with a hint
  void openLayout(std::ifstream& in) const;
  void readASCII();
  // Reads the elements from the stream's position on: a line start at m_readOffset, after
  // m_readLineNo lines. Stops at the end of the file, at an empty coordinate line, or before an
  // element starting at or after m_readStopOffset.
  void readElements(std::istream& in, const CoordinateScale& scale);
  CoordinateScale readAsciiHeader(std::istream& in);
  bool readSearchUntil(std::istream& in, const std::string& key, const std::string& alternative);
  int readLayerNum(std::istream& in, const std::string& key);
  bool readBlock(std::istream& in, const CoordinateScale& scale);
  // The notes of the reading of a file of `wires` wires.
  void reportReading(bool atEndOfFile, int wires) const;
  void releaseReadingScratch();
  // The first structure read that no SREF or AREF places, or "top" when the file names none.
  std::string topStructure() const;

  // Wire relations and components (a process holding only some components of the layout
  // overrides the steps that need its neighbours' state)
  virtual void generateLGs();
  void relationMetals(WireList& wires);
  bool isVddGnd(myShape* wire);
  // True when r spans at least 64 % of the layout's width or height.
  template <class T>
  bool isLongEnough(T* r) {
    return r->dx() >= (double)(m_maxX - (double)m_minX) * 0.64 || r->dy() >= ((double)m_maxY - (double)m_minY) * 0.64;
  }
  void relation4Realboxes(WireList& wires);
  void indepentCmpComputation(WireList& wires);

  // Layout-graph simplification
  virtual void lgSimplification();

  // Projection and stitch candidates
  void projection();
  // Whether the stitch cut may cut the wire's boxes.
  bool mayCutStitches(const myShape* wire) const;
  void StitchGenerateTPL_Points(const myBox* box, const std::vector<myBox*>& projections,
                                std::vector<int>& positions, int lo, int hi, bool unused);
  void relation4Myboxes(std::vector<WireList>& lgs);
  void relation4Myboxes(WireList& wires);
  void relation4Myboxes(myShape* wire);
  void relation4Myboxes(myShape* wire, vLib::vBoxGridCache& grids);

  // Super-shapes; the run owns every super-shape of m_DGs, made by makeSuperShape.
  void generateDGs();
  mySuperShape* makeSuperShape() { return m_superShapeStore.make(); }
  void releaseDGs();
  int generateLGCmpID(WireList wires);
  void generateDGs(WireList wires, DGraph& component, int subComponent, bool noStitch);
  void shape2Sushape(myShape* wire, DGraph& superShapes, bool noStitch);
  bool canIntroStitch(myBox* a, myBox* b);
  bool canIntroStitch_TPL(myBox* a, myBox* b);
  bool canIntroStitch_DPL(myBox* a, myBox* b);
  bool bIsBoundSlice(myBox* box, myBox* adjacent);
  bool bShareDiffDirtNeighbor(myBox* box, myBox* touching);

  // Decomposition-graph relations and pair sets
  void relationDGs(std::vector<DGraph>& dgs);
  void relationLgDg(std::vector<DGraph>& dgs);
  void relationDg(std::vector<DGraph>& dgs);
  bool bIsConflict(const mySuperShape* s, const mySuperShape* t) const;
  bool bIsConflict(const myBox* a, const myBox* b) const;
  bool bIsConflict(const myBox* a, const myBox* b, int limit) const;
  bool bIsTouch(mySuperShape* s, mySuperShape* t) const;
  bool bIsTouch(myBox* a, myBox* b) const;
  void initDgIds(DGraph& dg);
  void initConflictSet(const DGraph& dg, PairSet& pairs, bool byUniqueId) const;
  void initStitchSet(const DGraph& dg, PairSet& pairs, bool byUniqueId) const;

  std::string m_libFileName = "c1sim_merged.ascii";
  int m_layer = 1;
  int m_algo = 1;
  int m_simLg = 2;
  int m_simDg = 2;
  bool m_bDplStitch = false;
  bool m_bReadSmall = false;
  bool m_bUseStitch = true;
  bool m_bPreVdd = true;
  bool m_bCutVerForb = true;
  double m_alpha = ALPHA;
  RunRules m_rules;  // spacing, pitch, colours and end-cut limits of this run
  FILE* m_out = stdout;  // where the run's statistics, warnings and usage go
  // The work of the stage going on, for its progress lines; counting changes nothing of the run.
  mutable WorkCounter m_work;
  int m_minX = INT_MAX, m_maxX = INT_MIN, m_minY = INT_MAX, m_maxY = INT_MIN;
  vLib::vLibRTree<myShape> m_metalTree;
  std::vector<myShape*> m_Metals;
  std::vector<WireList> m_LGs;
  std::vector<DGraph> m_DGs;
  std::stack<int> m_removedStack;
  int m_cmpCount = 0;
  int m_nextSuperShapeId = 1;
  vLib::vRecordPool<mySuperShape> m_superShapeStore;

  // Reader state: number of the last line read, for messages; points moved to the nearest
  // nanometre; whether ENDLIB was seen; SREF and AREF placements passed over; the layers of
  // the elements met; the structures defined (in file order) and those placed by SREF or AREF.
  int m_readLineNo = 0;
  long long m_readOffset = 0;     // byte offset of the next line
  long long m_readLineStart = 0;  // byte offset of the last line read
  // Reading one part of the file: where the next part begins, the element the reader left to
  // it (set when reading stopped there), and the wires read before this part.
  long long m_readStopOffset = LLONG_MAX;
  std::optional<ReadPosition> m_readNextPart;
  int m_readFirstWireId = 0;
  long long m_readMovedPoints = 0;
  bool m_readEndLib = false;
  int m_readPlacements = 0;
  std::set<int> m_readLayers;
  std::vector<std::string> m_readStructures;
  std::set<std::string> m_readPlacedStructures;
  // The reader's line, vertices and rectangles, kept from element to element so that reading
  // allocates only when a line or polygon is longer than all before it.
  std::string m_readLine;
  std::vector<vLib::vPoint> m_readPoints;
  std::vector<myBox> m_readBoxes;
  // The input's UNITS line: user units and metres per database unit; coordinates were
  // multiplied by m_dbScale (metres per unit / 1e-9) when read, and rounded to whole units.
  double m_unitsUser = 0.001;
  double m_unitsMetres = 1e-9;
  double m_dbScale = 1.0;
};
