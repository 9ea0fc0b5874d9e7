#include "run/Kerfel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/vLibCheck.h"
#include "run/global.h"
#include "results/ResultWriter.h"
#include "run/messages.h"

namespace {

// The one number syntax of every option: an optional sign and decimal digits; a decimal number
// may go on with a point and digits and an exponent. No blanks, hexadecimal, infinity or NaN.
bool isNumberText(const char* text, bool decimal) {
  const char* c = text;
  auto digits = [&c]() {
    const char* first = c;
    while (*c >= '0' && *c <= '9') ++c;
    return c > first;
  };
  if (*c == '+' || *c == '-') ++c;
  if (!digits()) return false;
  if (decimal && *c == '.' && (++c, !digits())) return false;
  if (decimal && (*c == 'e' || *c == 'E')) {
    ++c;
    if (*c == '+' || *c == '-') ++c;
    if (!digits()) return false;
  }
  return *c == '\0';
}

// A number of that syntax within [low, high].
bool parseNumber(const char* text, bool decimal, double low, double high, double& value) {
  if (!isNumberText(text, decimal)) return false;
  errno = 0;
  const double v = std::strtod(text, nullptr);
  if (errno != 0 || !(v >= low && v <= high)) return false;
  value = v;
  return true;
}

// A whole number within [low, high]; every int is exact in a double.
bool parseInt(const char* text, int low, int high, int& value) {
  double v = 0;
  if (!parseNumber(text, false, low, high, v)) return false;
  value = (int)v;
  return true;
}

// "true" and "false", or any integer kept as it is for the option's own rule.
bool parseBoolValue(const char* text, int& value) {
  if (std::strcmp(text, "true") == 0) {
    value = 1;
    return true;
  }
  if (std::strcmp(text, "false") == 0) {
    value = 0;
    return true;
  }
  return parseInt(text, INT_MIN, INT_MAX, value);
}

bool isValueOption(const std::string& option) {
  static const char* const kOptions[] = {"-inlib",   "-layer",  "-mindp",     "-usestitch",   "-algo",
                                         "-simlg",   "-simdg",  "-prslct",    "-complete",  "-readsmall",
                                         "-svgwin",  "-cutlayer",    "-markerlayer",
                                         "-solver",  "-timelimit", "-seed",   "-threads",
                                         "-solvertimeout", "-rulescale", "-maxmemory",
                                         "-progress", "-maxconflicts"};
  for (const char* known : kOptions) {
    if (option == known) return true;
  }
  return isResultOption(option);
}

// "x1,y1,x2,y2": a window of positive width and height within the coordinate range.
bool parseWindow(const char* text, vLib::vBox& window) {
  int v[4];
  const std::string s = text;
  size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t comma = k < 3 ? s.find(',', start) : s.size();
    if (comma == std::string::npos || !parseInt(s.substr(start, comma - start).c_str(), -MAX_COORDINATE, MAX_COORDINATE, v[k])) return false;
    start = comma + 1;
  }
  window.set(v[0], v[1], v[2], v[3]);
  return window.dx() > 0 && window.dy() > 0;
}

// A finite number of seconds above zero; a limit beyond the clock's reach is as good as none.
bool parseSeconds(const char* text, double& seconds) {
  double v = 0;
  if (!parseNumber(text, true, 0, std::numeric_limits<double>::max(), v) || !(v > 0)) return false;
  seconds = v;
  return true;
}

// The length rule value times the factor, rounded, at least 1.
int scaledRule(int value, double factor) { return std::max(1, (int)std::lround(value * factor)); }

// The compiled length rules in the layout's own units: each times factor. A spacing given with
// "-mindp" is in those units already and stays as given.
void scaleRules(RunRules& rules, double factor, bool spacingGiven) {
  const RunRules compiled;
  if (!spacingGiven) rules.minDpDist = scaledRule(compiled.minDpDist, factor);
  rules.pitch = scaledRule(compiled.pitch, factor);
  rules.minEcWidth = scaledRule(compiled.minEcWidth, factor);
  rules.maxEcWidth = scaledRule(compiled.maxEcWidth, factor);
  rules.minEdgeWidth = scaledRule(compiled.minEdgeWidth, factor);
}

struct IntRange {
  const char* option;
  int low, high;
};

// The accepted values of the integer options. The spacing bound keeps every coordinate grown by
// twice the spacing and pitch within an int; the layer bounds keep GDSII's layer numbers
// (0 .. 32767) for the default end-cut and marker layers, "-layer" + 100 and + 101, too.
constexpr IntRange kIntRanges[] = {
    {"-layer", 0, MAX_GDS_LAYER - 101},  {"-cutlayer", 0, MAX_GDS_LAYER}, {"-markerlayer", 0, MAX_GDS_LAYER},
    {"-mindp", 1, MAX_MINDP},            {"-seed", 0, INT_MAX},           {"-threads", 1, INT_MAX},
    {"-solvertimeout", 1, INT_MAX},      {"-algo", INT_MIN, INT_MAX},     {"-simlg", INT_MIN, INT_MAX},
    {"-simdg", INT_MIN, INT_MAX},        {"-maxmemory", 1, INT_MAX},
    {"-progress", 0, INT_MAX},           {"-maxconflicts", 0, INT_MAX}};

bool parseIntOption(const std::string& option, const char* text, int& value) {
  for (const IntRange& range : kIntRanges) {
    if (option == range.option) return parseInt(text, range.low, range.high, value);
  }
  return false;
}

bool rejectArgument(FILE* out, const char* arg) {
  std::fprintf(out, "%s%s\n", msg::kCannotParse, arg);
  return false;
}

}  // namespace

bool Kerfel::parseParameters(int argc, char** argv) {
  std::fprintf(m_out, "%s", msg::kParameters);
  for (int i = 1; i < argc; ++i) std::fprintf(m_out, "%s ", argv[i]);
  std::fprintf(m_out, "\n");

  double ruleScale = 1.0;
  bool spacingGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-help") {
      m_bHelpAsked = true;
      return false;
    }
    if (!isValueOption(option)) return rejectArgument(m_out, argv[i]);
    if (i + 1 >= argc) return rejectArgument(m_out, argv[i]);
    const char* value = argv[++i];
    int number = 0;
    if (option == "-inlib") {
      m_libFileName = value;
    } else if (isResultOption(option)) {
      m_resultFiles[option] = value;
    } else if (option == "-svgwin") {
      if (!parseWindow(value, m_svgWindow)) return rejectArgument(m_out, value);
      m_bSvgWindow = true;
    } else if (option == "-solver") {
      if (!isSolverName(value)) return rejectArgument(m_out, value);
      m_solverName = value;
    } else if (option == "-timelimit") {
      if (!parseSeconds(value, m_solverSettings.timeLimit)) return rejectArgument(m_out, value);
    } else if (option == "-rulescale") {
      if (!parseNumber(value, true, MIN_RULE_SCALE, MAX_RULE_SCALE, ruleScale)) return rejectArgument(m_out, value);
    } else if (option == "-usestitch" || option == "-prslct" || option == "-complete" || option == "-readsmall") {
      if (!parseBoolValue(value, number)) return rejectArgument(m_out, value);
      if (option == "-usestitch") m_bUseStitch = number > 0;
      if (option == "-prslct") m_bPreSelect = number != 0;
      if (option == "-complete") m_bComplete = number != 0;
      if (option == "-readsmall") m_bReadSmall = number > 0;
    } else {
      if (!parseIntOption(option, value, number)) return rejectArgument(m_out, value);
      if (option == "-layer" || option == "-cutlayer" || option == "-markerlayer") {
        (option == "-layer" ? m_layer : option == "-cutlayer" ? m_cutLayer : m_markerLayer) = number;
      } else if (option == "-solvertimeout") {
        m_solverSettings.solverTimeout = number;
      } else if (option == "-mindp") {
        m_rules.minDpDist = number;
        spacingGiven = true;
      } else if (option == "-algo") {
        m_algo = number;
      } else if (option == "-simlg") {
        m_simLg = number;
      } else if (option == "-simdg") {
        m_simDg = number;
      } else if (option == "-seed") {
        m_solverSettings.seed = (unsigned long)number;
      } else if (option == "-threads") {
        m_solverSettings.threads = number;
      } else if (option == "-maxconflicts") {
        m_maxConflicts = number;
      } else if (option == "-progress") {
        m_progressSeconds = number;
      } else if (option == "-maxmemory") {
        m_maxMemoryMegabytes = number;
      }
    }
  }
  if (ruleScale != 1.0) scaleRules(m_rules, ruleScale, spacingGiven);
  return true;
}

Kerfel::~Kerfel() { releaseEndCuts(); }

void Kerfel::releaseEndCuts() {
  m_endCuts.clear();
  m_endCutStore.clear();
  m_endCutExclusions.clear();
  m_endCutsByPair.clear();
  m_endCutTree.clear();
}

// The trees answered the neighbourhood searches of the graph stages, and the super-shape
// outlines gave the end-cut candidates; once the candidates are made only a completion of the
// set-aside wires reads them again.
void Kerfel::releaseNeighbourhoodSearch() {
  m_metalTree.clear();
  m_endCutTree.clear();
  for (DGraph& dg : m_DGs) releaseOutlines(dg);
}

void Kerfel::releaseOutlines(DGraph& dg) {
  for (mySuperShape* superShape : dg) std::vector<vLib::vPoint>().swap(superShape->m_vpoints);
}

void Kerfel::releaseWireGeometry() {
  for (myShape* wire : m_Metals) wire->releaseGeometry();
  for (DGraph& dg : m_DGs) {
    for (mySuperShape* superShape : dg) std::vector<myBox*>().swap(superShape->m_boxes);
  }
}

void Kerfel::releaseGraphScratch() {
  for (DGraph& dg : m_DGs) {
    for (mySuperShape* superShape : dg) {
      superShape->m_touchSushapes.release();
      superShape->m_myShapes.release();
    }
  }
}

void Kerfel::releaseGeometry() {
  releaseWireGeometry();
  for (DGraph& dg : m_DGs) releaseOutlines(dg);
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) std::vector<vLib::vBox>().swap(cut->m_boxes);
  }
}

void Kerfel::releaseWireRelations() {
  for (myShape* wire : m_Metals) wire->releaseRelations();
}

void Kerfel::releaseModelSources(int component) {
  // Sized before the solver's threads start: each thread marks its own components.
  vCheck(component < (int)m_modelSourcesReleased.size(), "Kerfel");
  m_modelSourcesReleased[component] = 1;
  m_releasedPairCounts[component] = PairCounts{(int)m_conflictSets[component].size(), (int)m_stitchSets[component].size()};
  m_conflictSets[component].release();
  m_stitchSets[component].release();
  if (component < (int)m_endCuts.size()) {
    for (Endcut* cut : m_endCuts[component]) cut->setCfltCuts(nullptr, nullptr);
  }
  if (component < (int)m_endCutExclusions.size()) std::vector<int>().swap(m_endCutExclusions[component]);
  if (component < (int)m_endCutsByPair.size()) std::vector<int>().swap(m_endCutsByPair[component]);
  for (mySuperShape* superShape : m_DGs[component]) superShape->m_conflictSushapes.release();
}

int Kerfel::conflictPairCount(int component) const {
  if (modelSourcesReleased(component)) return m_releasedPairCounts[component].conflicts;
  return (int)m_conflictSets[component].size();
}

int Kerfel::stitchPairCount(int component) const {
  if (modelSourcesReleased(component)) return m_releasedPairCounts[component].stitches;
  return (int)m_stitchSets[component].size();
}

void Kerfel::genGraphs() {
  generateLGs();
  m_work.add();
  std::fprintf(m_out, msg::kInputWires, layoutWireCount());
  std::fprintf(m_out, msg::kInitialComponents, layoutInitialComponentCount());
  lgSimplification();
  m_work.add();
  projection();
  m_work.add();
  generateDGs();
  m_work.add();
  // The super-shape stage has related the nodes already; they only need their numbers.
  for (DGraph& dg : m_DGs) initDgIds(dg);
  generateConflictSets();
  generateStitchSets();
  m_work.add();
  releaseAfterPairSets();
  {
    // The end-cut stage reads the pieces only through this index: a run may drop them now.
    const PieceIndexScope pieceIndex(*this);
    releaseAfterPieceIndex();
    generateEndCuts_new();
  }
  m_work.add();
  // Completion of the set-aside wires searches the same neighbourhoods after the solve.
  if (!m_bComplete) releaseNeighbourhoodSearch();
}

void Kerfel::generateDGs() {
  Design::generateDGs();
  for (DGraph& dg : m_DGs) {
    for (mySuperShape* superShape : dg) {
      superShape->setPoints();
      // Every super-shape has pieces with area, so an outline with at least one edge.
      vCheck(superShape->edgeCount() >= 1, "Kerfel");
    }
  }
}

void Kerfel::relationDGs(std::vector<DGraph>& dgs) {
  Design::relationDGs(dgs);
  for (DGraph& dg : dgs) initDgIds(dg);
}
