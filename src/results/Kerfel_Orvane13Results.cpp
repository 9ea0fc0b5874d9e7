/*
 * Writes a run's results as a text layout and a JSON report, and flags components whose solution
 * disagrees with the checker. The layout has a fixed order. For every component the masks come
 * first, then the set-aside wires, then all end-cuts and the completion cuts, then all markers and
 * the completion markers. Each per-component part is written by writeComponentLayout with its own
 * writer on the same file. Figures come from the solver when it reported them
 * (SolverFigures::read) and otherwise from the ComponentCheck. Totals add the completion's
 * conflicts and cuts to the sums over components.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/Kerfel_Orvane13.h"
#include "results/ResultGeometry.h"
#include "results/TextEscapes.h"
#include "run/global.h"
#include "run/messages.h"

namespace {

// An absolute tolerance: 3.0000004 agrees with 3.0, but 3.00001 does not.
constexpr double kObjectiveTolerance = 1e-6;

// The layers of the end-cuts and the markers: those chosen, or by default above the wires'.
int cutLayerOf(int layer, int chosen) { return chosen >= 0 ? chosen : layer + 100; }
// With wire layer 5 and nothing chosen, end-cuts go to 105 and markers to 106. A chosen layer of 0
// counts as chosen; only negative values fall back to the default.
int markerLayerOf(int layer, int chosen) { return chosen >= 0 ? chosen : layer + 101; }

// Writes the elements of a text layout in the format the reader accepts.
class TextLayoutWriter {
 public:
  // Every coordinate written passes through this converter into database units.
  TextLayoutWriter(FILE* out, const DatabaseUnits& units) : m_out(out), m_units(units) {}

  void header(double unitsUser, double unitsMetres) {
    // Both unit values are written as given, to ten significant digits. Every element after the
    // header lands in the one structure kerfel_result.
    std::fprintf(m_out, "HEADER 5\nBGNLIB\nLIBNAME kerfel\nUNITS: %.10g, %.10g\nBGNSTR\nSTRNAME kerfel_result\n",
                 unitsUser, unitsMetres);
  }
  void footer() { std::fputs("ENDSTR\nENDLIB\n", m_out); }

  // An open vertex list in database units, written closed.
  void boundary(int layer, int datatype, const DbPolygon& polygon) {
    // Fewer than three vertices enclose no area, so nothing is written.
    if (polygon.size() < 3) return;
    std::fprintf(m_out, "BOUNDARY\nLAYER: %d\nDATATYPE: %d\nXY:", layer, datatype);
    // Each vertex is followed by a comma and the first vertex is repeated to close the ring, so a
    // triangle writes four points.
    for (const DbPoint& p : polygon) std::fprintf(m_out, " %lld: %lld,", p.x, p.y);
    std::fprintf(m_out, " %lld: %lld\nENDEL\n", polygon[0].x, polygon[0].y);
  }
  // A vertex list in layout units, as the reader made it.
  void boundary(int layer, int datatype, const std::vector<vLib::vPoint>& polygon) {
    DbPolygon converted;
    for (const vLib::vPoint& p : polygon) converted.push_back({m_units(p.x()), m_units(p.y())});
    boundary(layer, datatype, converted);
  }
  void rectangle(int layer, int datatype, const vLib::vBox& r) {
    // A single box still goes through regionPolygons, so it is written as whatever polygons that
    // function returns for it.
    for (const DbPolygon& polygon : regionPolygons({m_units(r)})) boundary(layer, datatype, polygon);
  }
  void endCut(int layer, const Endcut& cut) {
    // Every box of the cut is written on datatype 0 whatever its use flag, so callers must pick
    // which cuts to pass.
    for (const vLib::vBox& box : cut.m_boxes) rectangle(layer, 0, box);
  }
  void region(int layer, int datatype, const std::vector<myBox*>& boxes) {
    std::vector<DbBox> converted;
    converted.reserve(boxes.size());
    for (const myBox* b : boxes) converted.push_back(m_units(*b));
    // The converted boxes go to regionPolygons together, so the boundaries written outline the
    // covered region rather than one boundary per box.
    for (const DbPolygon& polygon : regionPolygons(converted)) boundary(layer, datatype, polygon);
  }

 private:
  FILE* m_out;
  DatabaseUnits m_units;
};

// The objective the solver's own values give, or the checker's where none were read.
double solutionObjective(const SolverFigures& solver, const ComponentCheck& check, double alpha) {
  // Without solver values the checker's objective is returned. objectiveAgrees is then always
  // true, so such a component is flagged only when infeasible.
  if (!solver.read) return check.objective;
  // For example, 2 unresolved conflicts and 3 stitches with alpha 0.1 give 2.3.
  return solver.unresolved + alpha * solver.stitches;
}

bool objectiveAgrees(double solution, const ComponentCheck& check) {
  return std::fabs(solution - check.objective) < kObjectiveTolerance;
}

std::string jsonNumber(double number) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", number + 0.0);  // + 0.0 writes -0 as 0
  return text;
}

// A component's solution quality as report fields; what the solver did not say is null.
std::string qualityFields(const SolutionQuality& quality, double objective) {
  // An unset optional is written as null, otherwise as true or false.
  const std::string proven = quality.proven ? (*quality.proven ? "true" : "false") : "null";
  const std::string bound = quality.bound ? jsonNumber(*quality.bound) : "null";
  // The gap needs a bound and is taken from the solution's objective against it.
  const std::string gap = quality.bound ? jsonNumber(gapOf(objective, *quality.bound)) : "null";
  return "\"proven_optimal\": " + proven + ", \"best_bound\": " + bound + ", \"gap\": " + gap;
}

}  // namespace

void Kerfel_Orvane13::printCheckFlags() const {
  for (int c = 0; c < layoutComponentCount(); ++c) {
    const std::string reason = componentSummary(c).flagReason;
    // Only flagged components print, each with its index c.
    if (!reason.empty()) std::fprintf(m_out, msg::kCheckFailed, c, reason.c_str());
  }
}

std::string Kerfel_Orvane13::flagReason(int c) const {
  const ComponentCheck& check = m_checks[c];
  const double solution = solutionObjective(figuresOf(c), check, m_alpha);
  // Infeasibility is reported first: a component that breaks a rule names its violation even if
  // the objectives also differ.
  if (!check.feasible) return "violates " + check.violation;
  if (objectiveAgrees(solution, check)) return "";
  char text[128];
  // 128 bytes hold this text with its two numbers.
  std::snprintf(text, sizeof text, "objective %.10g of the solution, %.10g of its masks and end-cuts", solution,
                check.objective);
  return text;
}

std::vector<vLib::vBox> Kerfel_Orvane13::conflictMarkers(int c, int minSize) const {
  // Markers are built from the check's unresolved pairs and located through each box's
  // m_conflictBoxes. Stitch markers below use m_touchBoxes instead. minSize is the smallest side
  // of a marker.
  return pairMarkers(m_DGs[c], m_checks[c].unresolvedPairs, &myBox::m_conflictBoxes, minSize);
}

std::vector<vLib::vBox> Kerfel_Orvane13::stitchMarkers(int c, int minSize) const {
  return pairMarkers(m_DGs[c], m_checks[c].usedStitches, &myBox::m_touchBoxes, minSize);
}

std::vector<vLib::vBox> Kerfel_Orvane13::completionMarkers(int minSize) const {
  std::vector<vLib::vBox> markers;
  for (const auto& boxes : m_completionConflicts) {
    // Entries whose first box is null give no marker.
    if (boxes.first) markers.push_back(markerBetween(*boxes.first, *boxes.second, minSize));
  }
  return markers;
}

const SolverFigures& Kerfel_Orvane13::figuresOf(int component) const {
  static const SolverFigures kNone;
  // A component with no figures stored gets one shared default SolverFigures.
  return component < (int)m_solverFigures.size() ? m_solverFigures[component] : kNone;
}

int Kerfel_Orvane13::setAsideMaskOf(const myShape& wire) const {
  // A wire whose id lies beyond m_setAsideMasks counts as having no mask (INIT_COLOR).
  return wire.getWireId() < (int)m_setAsideMasks.size() ? m_setAsideMasks[wire.getWireId()] : INIT_COLOR;
}

ResultFigures Kerfel_Orvane13::resultFiguresOf(int c) const {
  const ComponentCheck& check = m_checks[c];
  const SolverFigures& solver = figuresOf(c);
  ResultFigures figures;
  // A component with no entry in m_endCuts has zero candidates, so the loop below adds nothing to
  // placed.
  figures.candidates = c < (int)m_endCuts.size() ? (int)m_endCuts[c].size() : 0;
  for (int l = 0; l < figures.candidates; ++l) figures.placed += m_endCuts[c][l]->getUse() ? 1 : 0;
  // The solver's counts are used when it reported them; otherwise the lengths of the check's pair
  // lists are used.
  figures.unresolved = solver.read ? solver.unresolved : (int)check.unresolvedPairs.size();
  figures.stitches = solver.read ? solver.stitches : (int)check.usedStitches.size();
  figures.objective = solutionObjective(solver, check, m_alpha);
  figures.agrees = objectiveAgrees(figures.objective, check);
  return figures;
}

ComponentSummary Kerfel_Orvane13::summaryOf(int c) const {
  ComponentSummary summary;
  summary.figures = resultFiguresOf(c);
  summary.nodes = (int)m_DGs[c].size();
  summary.conflictPairs = conflictPairCount(c);
  summary.stitchPairs = stitchPairCount(c);
  summary.flagReason = flagReason(c);
  return summary;
}

ResultFigures Kerfel_Orvane13::totalResultFigures() const {
  ResultFigures total;
  for (int c = 0; c < layoutComponentCount(); ++c) {
    const ResultFigures figures = componentSummary(c).figures;
    total.unresolved += figures.unresolved;
    total.stitches += figures.stitches;
    total.placed += figures.placed;
  }
  // Every entry of m_completionConflicts counts as one conflict and every completion cut as one
  // placed end-cut. Stitches get nothing from the completion.
  total.unresolved += (int)m_completionConflicts.size();
  total.placed += (int)m_completionCuts.size();
  return total;
}

void Kerfel_Orvane13::printResultFigures() const {
  const ResultFigures total = totalResultFigures();
  std::fprintf(m_out, msg::kConflicts, total.unresolved);
  std::fprintf(m_out, msg::kStitches, total.stitches);
  std::fprintf(m_out, msg::kEndCuts, total.placed);
}

void Kerfel_Orvane13::writeComponentLayout(FILE* out, LayoutPart part, int c) const {
  // A fresh writer with no header or footer, so each call writes a fragment that writeResultLayout
  // frames.
  TextLayoutWriter writer(out, DatabaseUnits(m_dbScale));
  switch (part) {
    case LayoutPart::Masks:
      for (const mySuperShape* node : m_DGs[c])
        writer.region(m_layer, node->getMultiColorFinal() == 1 ? 1 : 0, node->m_boxes);
      break;
    case LayoutPart::EndCuts:
      if (c >= (int)m_endCuts.size()) break;
      for (const Endcut* cut : m_endCuts[c]) {
        // Only cuts whose use flag is set are written.
        if (cut->getUse()) writer.endCut(cutLayerOf(m_layer, m_cutLayer), *cut);
      }
      break;
    case LayoutPart::Markers:
      for (const vLib::vBox& marker : conflictMarkers(c, kMarkerSize))
        writer.rectangle(markerLayerOf(m_layer, m_markerLayer), 0, marker);
      for (const vLib::vBox& marker : stitchMarkers(c, kMarkerSize))
        writer.rectangle(markerLayerOf(m_layer, m_markerLayer), 1, marker);
      break;
  }
}

void Kerfel_Orvane13::writeSetAsideWire(FILE* out, const myShape& wire) const {
  const int mask = setAsideMaskOf(wire);
  // Wires without a mask go to datatype 2; otherwise the mask value itself is the datatype.
  TextLayoutWriter(out, DatabaseUnits(m_dbScale)).boundary(m_layer, mask == INIT_COLOR ? 2 : mask, wire.m_vpoints);
}

void Kerfel_Orvane13::writeSetAsideWires(FILE* out) const {
  for (const myShape* wire : m_Metals) {
    // A wire counts as set aside when m_sushapes is empty, the same test setAsideWireCount uses.
    if (wire->m_sushapes.empty()) writeSetAsideWire(out, *wire);
  }
}

int Kerfel_Orvane13::setAsideWireCount() const {
  int setAside = 0;
  for (const myShape* wire : m_Metals) setAside += wire->m_sushapes.empty() ? 1 : 0;
  return setAside;
}

void Kerfel_Orvane13::writeResultLayout(FILE* out) const {
  // This writer writes the header, the completion cuts and markers, and the footer. The other
  // functions write on the same file between them.
  TextLayoutWriter writer(out, DatabaseUnits(m_dbScale));
  writer.header(m_unitsUser, m_unitsMetres);
  const int components = layoutComponentCount();
  // Each kind is finished for every component before the next kind begins.
  for (int c = 0; c < components; ++c) writeComponentLayout(out, LayoutPart::Masks, c);
  writeSetAsideWires(out);
  for (int c = 0; c < components; ++c) writeComponentLayout(out, LayoutPart::EndCuts, c);
  for (const std::unique_ptr<Endcut>& cut : m_completionCuts) writer.endCut(cutLayerOf(m_layer, m_cutLayer), *cut);
  for (int c = 0; c < components; ++c) writeComponentLayout(out, LayoutPart::Markers, c);
  // Completion markers share datatype 0 with the components' conflict markers.
  for (const vLib::vBox& marker : completionMarkers(kMarkerSize))
    writer.rectangle(markerLayerOf(m_layer, m_markerLayer), 0, marker);
  writer.footer();
}

std::string Kerfel_Orvane13::reportEntryOf(int c, int number) const {
  const ComponentSummary summary = summaryOf(c);
  const ComponentCheck& check = m_checks[c];
  const SolverFigures& solver = figuresOf(c);
  const ResultFigures& figures = summary.figures;
  char line[1024];
  // Only fixed-size numbers go through this 1024-byte buffer; the variable strings are appended
  // after it.
  std::snprintf(line, sizeof line,
                "    {\"component\": %d, \"nodes\": %d, \"conflict_pairs\": %d, \"stitch_pairs\": %d, "
                "\"end_cut_candidates\": %d, \"placed_end_cuts\": %d, \"unresolved_conflicts\": %d, "
                "\"used_stitches\": %d, \"objective\": %.10g, \"checked_objective\": %.10g, \"feasible\": %s, "
                "\"objective_agrees\": %s, \"flagged\": %s, \"violation\": ",
                number, summary.nodes, summary.conflictPairs, summary.stitchPairs, figures.candidates, figures.placed,
                figures.unresolved, figures.stitches, figures.objective, check.objective,
                check.feasible ? "true" : "false", figures.agrees ? "true" : "false",
                summary.flagReason.empty() ? "false" : "true");
  // The violation and the solver header are escaped by jsonString, and their length is not bounded
  // by the buffer.
  return line + jsonString(check.violation) + ", \"solver_header\": " + jsonString(solver.header) + ", " +
         qualityFields(solver.quality, figures.objective) + "}";
}

void Kerfel_Orvane13::writeReport(FILE* out) const {
  int totalNodes = 0, totalConflicts = 0, totalStitchPairs = 0, totalCandidates = 0, totalPlaced = 0;
  int totalUnresolved = 0, totalStitches = 0, flagged = 0;
  double totalObjective = 0.0;
  std::string components;
  for (int c = 0; c < layoutComponentCount(); ++c) {
    const ComponentSummary summary = componentSummary(c);
    const ResultFigures& figures = summary.figures;
    flagged += summary.flagReason.empty() ? 0 : 1;
    // Entries are joined with ",\n" and have no comma before the first, so the array stays valid
    // for any count, zero included.
    components += (c == 0 ? "" : ",\n") + reportEntry(c);
    totalNodes += summary.nodes;
    totalConflicts += summary.conflictPairs;
    totalStitchPairs += summary.stitchPairs;
    totalCandidates += figures.candidates;
    totalPlaced += figures.placed;
    totalUnresolved += figures.unresolved;
    totalStitches += figures.stitches;
    // Each component adds the objective resultFiguresOf chose, from the solver or the checker.
    // Completion conflicts are not added here.
    totalObjective += figures.objective;
  }

  std::fprintf(out, "{\n  \"input\": %s,\n  \"layer\": %d,\n", jsonString(m_libFileName).c_str(), m_layer);
  std::fprintf(out,
               "  \"parameters\": {\"mindp\": %d, \"usestitch\": %s, \"simlg\": %d, \"prslct\": %s, \"alpha\": %g, "
               "\"solver\": \"%s\"",
               m_rules.minDpDist, m_bUseStitch ? "true" : "false", m_simLg, m_bPreSelect ? "true" : "false", m_alpha,
               m_solverName.c_str());
  // The key is written only when set; its absence means false.
  if (m_bComplete) std::fprintf(out, ", \"complete\": true");
  // Seed, threads and time limit are left out for the script solver.
  if (m_solverName != "script") {
    std::fprintf(out, ", \"seed\": %lu, \"threads\": %d, \"timelimit\": %g", m_solverSettings.seed,
                 m_solverSettings.threads, m_solverSettings.timeLimit);
  }
  std::fprintf(out, "},\n");
  std::fprintf(out, "  \"runtime_seconds\": {\"graph_construction\": %.2f, \"color_assignment\": %.2f},\n",
               m_graphSeconds, m_colorSeconds);
  std::fprintf(out, "  \"wall_seconds\": {\"graph_construction\": %.2f, \"color_assignment\": %.2f},\n",
               m_graphWallSeconds, m_colorWallSeconds);
  std::fprintf(out,
               "  \"totals\": {\"input_wires\": %d, \"set_aside_wires\": %d, \"components\": %d, \"nodes\": %d, "
               "\"conflict_pairs\": %d, \"stitch_pairs\": %d, \"end_cut_candidates\": %d, \"placed_end_cuts\": %d, "
               "\"unresolved_conflicts\": %d, ",
               layoutWireCount(), setAsideWireCount(), layoutComponentCount(), totalNodes, totalConflicts,
               totalStitchPairs, totalCandidates, totalPlaced, totalUnresolved);
  // The completion figures appear only in a complete run.
  if (m_bComplete) {
    std::fprintf(out, "\"completion_conflicts\": %d, \"completion_end_cuts\": %d, ", (int)m_completionConflicts.size(),
                 (int)m_completionCuts.size());
  }
  std::fprintf(out, "\"used_stitches\": %d, \"objective\": %.10g, \"flagged_components\": %d},\n", totalStitches,
               totalObjective, flagged);
  // components already holds the joined entries, so an empty layout writes an empty array.
  std::fprintf(out, "  \"components\": [\n%s\n  ]\n}\n", components.c_str());
}
