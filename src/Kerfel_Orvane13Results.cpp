/*
 * Re-checks every component's solution and writes the requested outputs: a text layout, a JSON
 * report and an SVG picture, each only when its file name is set. writeResults first rebuilds
 * m_checks, one per component in m_DGs order, and prints each failed check or objective mismatch.
 * The three writers then read m_checks. checkOutputPaths can test the output names before any work
 * is done. Output helpers print a message and end the process on any open, write or close failure.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kerfel_Orvane13.h"
#include "ResultGeometry.h"
#include "global.h"
#include "messages.h"

namespace {

constexpr int kMarkerSize = 10;  // smallest side of a marker rectangle, in layout units
// Objectives whose difference is below this count as equal.
constexpr double kObjectiveTolerance = 1e-6;

// Opens an output file without truncating it, so that a file that cannot be written is
// reported before any work is done; a file created by the check is removed again.
bool canWrite(const std::string& name) {
  // Existence is tested before fopen, because append mode creates a missing file.
  const bool existed = access(name.c_str(), F_OK) == 0;
  FILE* f = std::fopen(name.c_str(), "a");
  if (f == nullptr) return false;
  std::fclose(f);
  // Only a file created by this check is removed.
  if (!existed) std::remove(name.c_str());
  return true;
}

[[noreturn]] void failOutput(const std::string& name) {
  std::printf(msg::kCannotWriteOutput, name.c_str());
  std::exit(1);
}

FILE* openOutput(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) failOutput(name);
  return f;
}

void closeOutput(FILE* f, const std::string& name) {
  // The error flag is read before fclose, because the stream cannot be queried afterwards. This
  // catches write errors from earlier writes.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) failOutput(name);
}

// Writes the elements of a text layout in the format the reader accepts.
class TextLayoutWriter {
 public:
  TextLayoutWriter(FILE* out, double dbScale) : m_out(out), m_dbScale(dbScale) {}

  void header(double unitsUser, double unitsMetres) {
    std::fprintf(m_out, "HEADER 5\nBGNLIB\nLIBNAME kerfel\nUNITS: %.10g, %.10g\nBGNSTR\nSTRNAME kerfel_result\n",
                 unitsUser, unitsMetres);
  }
  void footer() { std::fputs("ENDSTR\nENDLIB\n", m_out); }

  // An open vertex list, written closed.
  void boundary(int layer, int datatype, const std::vector<vLib::vPoint>& polygon) {
    // Fewer than three vertices enclose no area. Such a list is skipped and not counted.
    if (polygon.size() < 3) return;
    std::fprintf(m_out, "BOUNDARY\nLAYER: %d\nDATATYPE: %d\nXY:", layer, datatype);
    for (const vLib::vPoint& p : polygon) std::fprintf(m_out, " %lld: %lld,", toDb(p.x()), toDb(p.y()));
    // The first vertex is repeated to close the polygon.
    std::fprintf(m_out, " %lld: %lld\nENDEL\n", toDb(polygon[0].x()), toDb(polygon[0].y()));
    ++m_count;
  }
  void rectangle(int layer, int datatype, const vLib::vBox& r) {
    // The corners run from the lower left, counterclockwise.
    boundary(layer, datatype, {{r.x1(), r.y1()}, {r.x2(), r.y1()}, {r.x2(), r.y2()}, {r.x1(), r.y2()}});
  }
  int count() const { return m_count; }

 private:
  // The coordinate is divided by the scale and rounded to the nearest integer. For example, 150
  // with scale 0.5 gives 300.
  long long toDb(int v) const { return std::llround((double)v / m_dbScale); }

  FILE* m_out;
  double m_dbScale;
  int m_count = 0;
};

// The two closest boxes of two super-shapes.
std::pair<myBox*, myBox*> closestPieces(mySuperShape* s, mySuperShape* t) {
  // If either super-shape has no boxes, the result stays {nullptr, nullptr}. Callers test first.
  std::pair<myBox*, myBox*> best{nullptr, nullptr};
  int bestDist = INT_MAX;
  for (myBox* a : s->m_boxes) {
    for (myBox* b : t->m_boxes) {
      const int d = vLib::box2BoxDist(*a, *b, INT_MAX);
      // The strict < keeps the first pair found among equally distant ones.
      if (d < bestDist) best = {a, b}, bestDist = d;
    }
  }
  return best;
}

// Where two super-shapes of a stitch pair touch.
std::pair<myBox*, myBox*> touchingPieces(mySuperShape* s, mySuperShape* t) {
  for (myBox* a : s->m_boxes) {
    for (myBox* b : t->m_boxes) {
      // The first touching pair in box order is returned. If none touch, the closest pair is used
      // instead.
      if (a->m_touchBoxes.count(b)) return {a, b};
    }
  }
  return closestPieces(s, t);
}

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if ((unsigned char)c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// The objective of a component's solution as the solver gave it: its unresolved conflicts
// and stitches (the checker's own figures when the solution file gave none).
double Kerfel_Orvane13::solverObjectiveOf(int component) {
  // For example, 2 unresolved conflicts and 3 stitches with alpha 0.1 give 2.3.
  const ComponentCheck& check = m_checks[component];
  // Components past the end of m_solverFigures, or whose figures were not read, use the checker's
  // counts.
  const bool read = component < (int)m_solverFigures.size() && m_solverFigures[component].read;
  const int unresolved = read ? m_solverFigures[component].unresolved : (int)check.unresolvedPairs.size();
  const int stitches = read ? m_solverFigures[component].stitches : (int)check.usedStitches.size();
  return unresolved + m_alpha * stitches;
}

void Kerfel_Orvane13::checkOutputPaths() {
  for (const std::string* name : {&m_outLibName, &m_reportName, &m_svgName}) {
    // Empty names stand for outputs that were not asked for.
    if (!name->empty() && !canWrite(*name)) failOutput(*name);
  }
}

void Kerfel_Orvane13::writeResults() {
  // With no output asked for, no check is run either.
  if (m_outLibName.empty() && m_reportName.empty() && m_svgName.empty()) return;
  // m_checks is rebuilt here. writeReport and writePicture index it by component.
  m_checks.clear();
  for (int c = 0; c < (int)m_DGs.size(); ++c) {
    m_checks.push_back(checkComponent(c));
    const ComponentCheck& check = m_checks.back();
    if (!check.feasible) std::printf(msg::kCheckFailed, c, ("violates " + check.violation).c_str());
    const double solverObjective = solverObjectiveOf(c);
    // Only feasible solutions are compared, since infeasible ones were reported on the line above.
    if (check.feasible && std::fabs(solverObjective - check.objective) >= kObjectiveTolerance) {
      char text[160];
      std::snprintf(text, sizeof text, "the solution's objective %g differs from %g, the one its masks and end-cuts give",
                    solverObjective, check.objective);
      std::printf(msg::kCheckFailed, c, text);
    }
  }
  if (!m_outLibName.empty()) writeResultLayout();
  if (!m_reportName.empty()) writeReport();
  if (!m_svgName.empty()) writePicture();
}

void Kerfel_Orvane13::writeResultLayout() {
  FILE* out = openOutput(m_outLibName);
  TextLayoutWriter writer(out, m_dbScale);
  writer.header(m_unitsUser, m_unitsMetres);
  // Negative layer numbers choose the defaults m_layer + 100 for cuts and m_layer + 101 for
  // markers.
  const int cutLayer = m_cutLayer >= 0 ? m_cutLayer : m_layer + 100;
  const int markerLayer = m_markerLayer >= 0 ? m_markerLayer : m_layer + 101;

  for (const DGraph& dg : m_DGs) {
    for (mySuperShape* node : dg) {
      // The datatype carries the mask: 0 or 1. Set-aside wires below get 2.
      const int mask = node->getMultiColorFinal() == 1 ? 1 : 0;
      // The node's boxes are merged into polygons, so overlapping boxes produce no overlapping
      // elements.
      for (const auto& polygon : regionPolygons(node->m_boxes)) writer.boundary(m_layer, mask, polygon);
    }
  }
  for (myShape* wire : m_Metals) {
    if (wire->m_sushapes.empty()) writer.boundary(m_layer, 2, wire->m_vpoints);
  }
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) {
      if (!cut->getUse()) continue;
      for (auto it = cut->getBoxIterBegin(); it != cut->getBoxIterEnd(); ++it) writer.rectangle(cutLayer, 0, **it);
    }
  }
  for (int c = 0; c < (int)m_checks.size(); ++c) {
    for (const std::pair<int, int>& p : m_checks[c].unresolvedPairs) {
      // Conflict markers get datatype 0, and stitch markers datatype 1. A pair with no boxes gets
      // no marker.
      const auto pieces = closestPieces(m_DGs[c][p.first], m_DGs[c][p.second]);
      if (pieces.first) writer.rectangle(markerLayer, 0, markerBetween(*pieces.first, *pieces.second, kMarkerSize));
    }
    for (const std::pair<int, int>& p : m_checks[c].usedStitches) {
      const auto pieces = touchingPieces(m_DGs[c][p.first], m_DGs[c][p.second]);
      if (pieces.first) writer.rectangle(markerLayer, 1, markerBetween(*pieces.first, *pieces.second, kMarkerSize));
    }
  }
  writer.footer();
  closeOutput(out, m_outLibName);
}

void Kerfel_Orvane13::writeReport() {
  FILE* out = openOutput(m_reportName);
  int totalNodes = 0, totalConflicts = 0, totalStitchPairs = 0, totalCandidates = 0, totalPlaced = 0;
  int totalUnresolved = 0, totalStitches = 0, flagged = 0;
  double totalObjective = 0.0;
  std::string components;
  for (int c = 0; c < (int)m_DGs.size(); ++c) {
    const ComponentCheck& check = m_checks[c];
    // Binding the default temporary to a const reference keeps it alive for the loop body.
    const SolverFigures& solver = c < (int)m_solverFigures.size() ? m_solverFigures[c] : SolverFigures();
    const int candidates = c < (int)m_endCuts.size() ? (int)m_endCuts[c].size() : 0;
    int placed = 0;
    for (int l = 0; l < candidates; ++l) placed += m_endCuts[c][l]->getUse() ? 1 : 0;
    const int unresolved = solver.read ? solver.unresolved : (int)check.unresolvedPairs.size();
    const int stitches = solver.read ? solver.stitches : (int)check.usedStitches.size();
    const double objective = solverObjectiveOf(c);
    const bool agrees = std::fabs(objective - check.objective) < kObjectiveTolerance;
    const bool ok = check.feasible && agrees;
    flagged += ok ? 0 : 1;

    char line[1024];
    // Every entry after the first is preceded by ",\n", so the array has no trailing comma.
    std::snprintf(line, sizeof line,
                  "%s    {\"component\": %d, \"nodes\": %d, \"conflict_pairs\": %d, \"stitch_pairs\": %d, "
                  "\"end_cut_candidates\": %d, \"placed_end_cuts\": %d, \"unresolved_conflicts\": %d, "
                  "\"used_stitches\": %d, \"objective\": %.6g, \"checked_objective\": %.6g, \"feasible\": %s, "
                  "\"objective_agrees\": %s, \"flagged\": %s, \"violation\": ",
                  c == 0 ? "" : ",\n", c, (int)m_DGs[c].size(), (int)m_conflictSets[c].size(),
                  (int)m_stitchSets[c].size(), candidates, placed, unresolved, stitches, objective, check.objective,
                  check.feasible ? "true" : "false", agrees ? "true" : "false", ok ? "false" : "true");
    // The free-text fields are escaped and appended after snprintf, so they are not cut by the
    // fixed buffer.
    components += line + jsonString(check.violation) + ", \"solver_header\": " + jsonString(solver.header) + "}";

    totalNodes += (int)m_DGs[c].size();
    totalConflicts += (int)m_conflictSets[c].size();
    totalStitchPairs += (int)m_stitchSets[c].size();
    totalCandidates += candidates;
    totalPlaced += placed;
    totalUnresolved += unresolved;
    totalStitches += stitches;
    // The total is the sum of the per-component solver objectives, not the checked ones.
    totalObjective += objective;
  }

  int setAside = 0;
  for (myShape* wire : m_Metals) setAside += wire->m_sushapes.empty() ? 1 : 0;
  std::fprintf(out, "{\n  \"input\": %s,\n  \"layer\": %d,\n", jsonString(m_libFileName).c_str(), m_layer);
  std::fprintf(out,
               "  \"parameters\": {\"mindp\": %d, \"usestitch\": %s, \"simlg\": %d, \"prslct\": %s, \"alpha\": %g},\n",
               MINDPLDIST, m_bUseStitch ? "true" : "false", m_simLg, m_bPreSelect ? "true" : "false", m_alpha);
  std::fprintf(out, "  \"runtime_seconds\": {\"graph_construction\": %.2f, \"color_assignment\": %.2f},\n",
               m_graphSeconds, m_colorSeconds);
  std::fprintf(out,
               "  \"totals\": {\"input_wires\": %d, \"set_aside_wires\": %d, \"components\": %d, \"nodes\": %d, "
               "\"conflict_pairs\": %d, \"stitch_pairs\": %d, \"end_cut_candidates\": %d, \"placed_end_cuts\": %d, "
               "\"unresolved_conflicts\": %d, \"used_stitches\": %d, \"objective\": %.6g, \"flagged_components\": %d},\n",
               (int)m_Metals.size(), setAside, (int)m_DGs.size(), totalNodes, totalConflicts, totalStitchPairs,
               totalCandidates, totalPlaced, totalUnresolved, totalStitches, totalObjective, flagged);
  std::fprintf(out, "  \"components\": [\n%s\n  ]\n}\n", components.c_str());
  closeOutput(out, m_reportName);

  // The console summary uses the solver's counts where they were read.
  std::printf(msg::kConflicts, totalUnresolved);
  std::printf(msg::kStitches, totalStitches);
  std::printf(msg::kEndCuts, totalPlaced);
}
