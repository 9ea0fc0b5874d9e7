#include "run/Kerfel.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/global.h"
#include "results/ResultWriter.h"
#include "run/messages.h"

namespace {

// A whole decimal integer that fits an int, optionally signed; nothing else.
bool parseInt(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  if (!(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9'))) return false;
  value = (int)v;
  return true;
}

// "true" and "false", or an integer kept as it is for the option's own rule.
bool parseBoolValue(const char* text, int& value) {
  if (std::strcmp(text, "true") == 0) {
    value = 1;
    return true;
  }
  if (std::strcmp(text, "false") == 0) {
    value = 0;
    return true;
  }
  return parseInt(text, value);
}

bool isValueOption(const std::string& option) {
  static const char* const kOptions[] = {"-inlib",   "-layer",  "-mindp",     "-usestitch",   "-algo",
                                         "-simlg",   "-simdg",  "-prslct",    "-readsmall",
                                         "-svgwin",  "-cutlayer",    "-markerlayer",
                                         "-solver",  "-timelimit", "-seed",   "-threads",
                                         "-solvertimeout"};
  for (const char* known : kOptions) {
    if (option == known) return true;
  }
  return isResultOption(option);
}

// "x1,y1,x2,y2": a window of positive width and height.
bool parseWindow(const char* text, vLib::vBox& window) {
  int v[4];
  const std::string s = text;
  size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t comma = k < 3 ? s.find(',', start) : s.size();
    if (comma == std::string::npos || !parseInt(s.substr(start, comma - start).c_str(), v[k])) return false;
    start = comma + 1;
  }
  window.set(v[0], v[1], v[2], v[3]);
  return window.dx() > 0 && window.dy() > 0;
}

// A finite number of seconds above zero.
bool parseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text, &end);
  return *text != '\0' && *end == '\0' && errno == 0 && std::isfinite(seconds) && seconds > 0;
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
    } else if (option == "-usestitch" || option == "-prslct" || option == "-readsmall") {
      if (!parseBoolValue(value, number)) return rejectArgument(m_out, value);
      if (option == "-usestitch") m_bUseStitch = number > 0;
      if (option == "-prslct") m_bPreSelect = number != 0;
      if (option == "-readsmall") m_bReadSmall = number > 0;
    } else {
      if (!parseInt(value, number)) return rejectArgument(m_out, value);
      if (option == "-layer" || option == "-cutlayer" || option == "-markerlayer") {
        if (number < 0) return rejectArgument(m_out, value);
        (option == "-layer" ? m_layer : option == "-cutlayer" ? m_cutLayer : m_markerLayer) = number;
      } else if (option == "-solvertimeout") {
        if (number < 1) return rejectArgument(m_out, value);
        m_solverSettings.solverTimeout = number;
      } else if (option == "-mindp") {
        if (number < 1) return rejectArgument(m_out, value);
        m_rules.minDpDist = number;
      } else if (option == "-algo") {
        m_algo = number;
      } else if (option == "-simlg") {
        m_simLg = number;
      } else if (option == "-simdg") {
        m_simDg = number;
      } else if (option == "-seed") {
        if (number < 0) return rejectArgument(m_out, value);
        m_solverSettings.seed = (unsigned long)number;
      } else if (option == "-threads") {
        if (number < 1) return rejectArgument(m_out, value);
        m_solverSettings.threads = number;
      }
    }
  }
  return true;
}

Kerfel::~Kerfel() { releaseEndCuts(); }

void Kerfel::releaseEndCuts() {
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) delete cut;
  }
  m_endCuts.clear();
  m_endCutMaps.clear();
  m_endCutTree.clear();
}

void Kerfel::genGraphs() {
  generateLGs();
  std::fprintf(m_out, msg::kInputWires, (int)m_Metals.size());
  std::fprintf(m_out, msg::kInitialComponents, (int)m_LGs.size());
  lgSimplification();
  projection();
  generateDGs();
  // The super-shape stage has related the nodes already; they only need their numbers.
  for (DGraph& dg : m_DGs) initDgIds(dg);
  generateConflictSets();
  generateStitchSets();
  generateEndCuts_new();
}

void Kerfel::generateDGs() {
  Design::generateDGs();
  for (DGraph& dg : m_DGs) {
    for (mySuperShape* superShape : dg) {
      superShape->setPoints();
      superShape->setEdges();
    }
  }
}

void Kerfel::relationDGs(std::vector<DGraph>& dgs) {
  Design::relationDGs(dgs);
  for (DGraph& dg : dgs) initDgIds(dg);
}
