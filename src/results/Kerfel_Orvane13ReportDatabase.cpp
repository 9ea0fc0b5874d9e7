// The findings of a run as a report database of KLayout's marker browser (.lyrdb): a category
// per kind of finding, one cell (the input's top structure) and an item per finding whose
// values are its marker geometry in micrometres. Items are written as they are found, so the
// file may hold any number of them; those of a component or a wire are written on their own,
// so that a run on several processes can render them where the component was built.
#include <cstdio>
#include <string>
#include <vector>

#include "results/ResultGeometry.h"
#include "results/TextEscapes.h"
#include "run/Kerfel_Orvane13.h"

namespace {

struct Category {
  const char* name;  // a plain word: the items name their category by it
  const char* description;
};
const Category kConflictCategory{"unresolved_conflict", "unresolved conflict"};
const Category kStitchCategory{"used_stitch", "used stitch"};
const Category kSetAsideCategory{"set_aside_wire", "set-aside wire (no mask)"};
const Category kFlaggedCategory{"flagged_component", "flagged component (its solution failed the result check)"};
const Category* const kCategories[] = {&kConflictCategory, &kStitchCategory, &kSetAsideCategory, &kFlaggedCategory};

// A text value in the database's own quoting: single quotes, a backslash before a quote or a
// backslash, and every byte outside printable ASCII as a three-digit octal escape.
std::string quotedValue(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    const unsigned char byte = (unsigned char)c;
    if (c == '\'' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

class ReportDatabaseWriter {
 public:
  // cell: the XML text of the cell every item names.
  ReportDatabaseWriter(FILE* out, const Kerfel_Orvane13& run, const std::string& cell)
      : m_out(out), m_units(run.m_dbScale), m_micronsPerDbUnit(run.m_unitsMetres * 1e6), m_cell(cell) {}

  void header(const std::string& description, const std::string& originalFile) {
    std::fprintf(m_out,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<report-database>\n <description>%s</description>\n"
                 " <original-file>%s</original-file>\n <generator>kerfel</generator>\n <top-cell>%s</top-cell>\n"
                 " <tags>\n </tags>\n <categories>\n",
                 xmlText(description).c_str(), xmlText(originalFile).c_str(), m_cell.c_str());
    for (const Category* category : kCategories) {
      std::fprintf(m_out,
                   "  <category>\n   <name>%s</name>\n   <description>%s</description>\n   <categories>\n"
                   "   </categories>\n  </category>\n",
                   category->name, category->description);
    }
    std::fprintf(m_out,
                 " </categories>\n <cells>\n  <cell>\n   <name>%s</name>\n   <variant/>\n   <references>\n"
                 "   </references>\n  </cell>\n </cells>\n <items>\n",
                 m_cell.c_str());
  }
  void footer() { std::fputs(" </items>\n</report-database>\n", m_out); }

  void beginItem(const Category& category) {
    std::fprintf(m_out,
                 "  <item>\n   <tags/>\n   <category>%s</category>\n   <cell>%s</cell>\n   <visited>false</visited>\n"
                 "   <multiplicity>1</multiplicity>\n   <image/>\n   <values>\n",
                 category.name, m_cell.c_str());
  }
  void endItem() { std::fputs("   </values>\n  </item>\n", m_out); }

  // An item whose one value is a marker box.
  void boxItem(const Category& category, const vLib::vBox& marker) {
    beginItem(category);
    box(marker);
    endItem();
  }

  // A rectangle in layout units.
  void box(const vLib::vBox& box) {
    const DbBox b = m_units(box);
    std::fputs("    <value>box: (", m_out);
    point(b.x1, b.y1);
    std::fputc(';', m_out);
    point(b.x2, b.y2);
    std::fputs(")</value>\n", m_out);
  }
  // A vertex list in database units.
  void polygon(const DbPolygon& polygon) {
    std::fputs("    <value>polygon: (", m_out);
    for (size_t k = 0; k < polygon.size(); ++k) {
      if (k > 0) std::fputc(';', m_out);
      point(polygon[k].x, polygon[k].y);
    }
    std::fputs(")</value>\n", m_out);
  }
  // A vertex list in layout units, as the reader made it.
  void polygon(const std::vector<vLib::vPoint>& points) {
    DbPolygon converted;
    converted.reserve(points.size());
    for (const vLib::vPoint& p : points) converted.push_back({m_units(p.x()), m_units(p.y())});
    polygon(converted);
  }
  // The region covered by boxes in layout units, as simple polygons.
  void region(const std::vector<const myBox*>& boxes) {
    std::vector<DbBox> converted;
    converted.reserve(boxes.size());
    for (const myBox* box : boxes) converted.push_back(m_units(*box));
    for (const DbPolygon& outline : regionPolygons(converted)) polygon(outline);
  }
  void text(const std::string& text) {
    std::fprintf(m_out, "    <value>text: %s</value>\n", xmlText(quotedValue(text)).c_str());
  }

 private:
  // Fifteen significant digits keep every database unit of the coordinate range.
  void point(long long x, long long y) {
    std::fprintf(m_out, "%.15g,%.15g", (double)x * m_micronsPerDbUnit, (double)y * m_micronsPerDbUnit);
  }

  FILE* m_out;
  DatabaseUnits m_units;
  double m_micronsPerDbUnit;
  const std::string& m_cell;
};

}  // namespace

std::string Kerfel_Orvane13::findingsCell() const {
  const std::string cell = xmlText(topStructure());
  return cell.empty() ? "top" : cell;
}

void Kerfel_Orvane13::writeReportDatabase(FILE* out) const {
  const std::string cell = findingsCell();
  ReportDatabaseWriter writer(out, *this, cell);
  writer.header("kerfel findings on " + m_libFileName + ", layer " + std::to_string(m_layer), m_libFileName);
  const int components = layoutComponentCount();
  for (int c = 0; c < components; ++c) writeComponentFindings(out, FindingsPart::Conflicts, c, cell);
  for (const vLib::vBox& marker : completionMarkers(kMarkerSize)) writer.boxItem(kConflictCategory, marker);
  for (int c = 0; c < components; ++c) writeComponentFindings(out, FindingsPart::Stitches, c, cell);
  writeSetAsideFindings(out, cell);
  for (int c = 0; c < components; ++c) writeComponentFindings(out, FindingsPart::Flagged, c, cell);
  writer.footer();
}

void Kerfel_Orvane13::writeFindingsOf(FILE* out, FindingsPart part, int c, int number, const std::string& cell) const {
  ReportDatabaseWriter writer(out, *this, cell);
  switch (part) {
    case FindingsPart::Conflicts:
      for (const vLib::vBox& marker : conflictMarkers(c, kMarkerSize)) writer.boxItem(kConflictCategory, marker);
      break;
    case FindingsPart::Stitches:
      for (const vLib::vBox& marker : stitchMarkers(c, kMarkerSize)) writer.boxItem(kStitchCategory, marker);
      break;
    case FindingsPart::Flagged: {
      const std::string reason = flagReason(c);
      if (reason.empty()) break;
      writer.beginItem(kFlaggedCategory);
      writer.text("component " + std::to_string(number) + ": " + reason);
      std::vector<const myBox*> pieces;
      for (const mySuperShape* node : m_DGs[c]) pieces.insert(pieces.end(), node->m_boxes.begin(), node->m_boxes.end());
      writer.region(pieces);
      writer.endItem();
      break;
    }
  }
}

void Kerfel_Orvane13::writeSetAsideFinding(FILE* out, const myShape& wire, const std::string& cell) const {
  if (setAsideMaskOf(wire) != INIT_COLOR) return;  // the completion gave it a mask
  ReportDatabaseWriter writer(out, *this, cell);
  writer.beginItem(kSetAsideCategory);
  writer.polygon(wire.m_vpoints);
  writer.endItem();
}

void Kerfel_Orvane13::writeSetAsideFindings(FILE* out, const std::string& cell) const {
  for (const myShape* wire : m_Metals) {
    if (wire->m_sushapes.empty()) writeSetAsideFinding(out, *wire, cell);
  }
}
