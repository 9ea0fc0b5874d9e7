/*
 * Writes an SVG picture of the result: a grey set-aside wire layer, the mask-coloured
 * super-shapes, the placed end-cuts, and markers for unresolved conflicts and used stitches, with
 * a legend underneath. writePicture draws layers in that order, so later ones paint over earlier
 * ones. SvgCanvas is the one place where boxes become rect elements. The picture reads m_checks,
 * so it needs writeResults to have built them first. Layouts with too many pieces are refused
 * unless a window is set.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "Kerfel_Orvane13.h"
#include "ResultGeometry.h"
#include "messages.h"

namespace {

constexpr int kMaxPieces = 200000;  // larger layouts are drawn only through a window
// The picture always has this width. Its height follows the window's aspect ratio (see
// writePicture).
constexpr double kPictureWidth = 1600.0;
constexpr int kLegendHeight = 40;
constexpr int kMarkerSize = 10;

// SVG paint of one kind of element, with its legend label. The value "none" leaves that part
// unpainted.
struct Style {
  const char* fill;
  const char* stroke;
  const char* label;
};
const Style kMask0{"#2166ac", "none", "mask 0"};
const Style kMask1{"#f4a020", "none", "mask 1"};
const Style kSetAside{"#b4b4b4", "none", "set aside (no mask)"};
const Style kEndCut{"#1a9641", "#0b4d20", "placed end-cut"};
const Style kConflict{"none", "#d7191c", "unresolved conflict"};
const Style kStitch{"#9c27b0", "#9c27b0", "used stitch"};

// Draws rectangles in layout coordinates; the picture's y axis points down, so y is negated.
class SvgCanvas {
 public:
  SvgCanvas(FILE* out, const vLib::vBox& window) : m_out(out), m_window(window) {}

  void rect(const vLib::vBox& r, const Style& style) {
    if (!r.overlaps(m_window, true) && !(r.dx() == 0 || r.dy() == 0)) return;
    // The top edge is -y2 because y is negated. For example, box (0,0)-(10,20) becomes x=0, y=-20,
    // width 10, height 20.
    std::fprintf(m_out,
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\" "
                 "vector-effect=\"non-scaling-stroke\"/>\n",
                 r.x1(), -r.y2(), r.dx(), r.dy(), style.fill, style.stroke);
  }

 private:
  FILE* m_out;
  vLib::vBox m_window;
};

void legend(FILE* out, int top) {
  // The legend entries appear left to right in this order.
  const Style* styles[] = {&kMask0, &kMask1, &kSetAside, &kEndCut, &kConflict, &kStitch};
  int x = 10;
  for (const Style* s : styles) {
    // A swatch whose fill is "none" is shown white. A swatch whose stroke is "none" takes its fill
    // colour as the stroke, so every swatch stays visible.
    std::fprintf(out,
                 "<rect x=\"%d\" y=\"%d\" width=\"18\" height=\"14\" fill=\"%s\" stroke=\"%s\" stroke-width=\"2\"/>"
                 "<text x=\"%d\" y=\"%d\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n",
                 x, top + 12, std::string(s->fill) == "none" ? "white" : s->fill,
                 std::string(s->stroke) == "none" ? s->fill : s->stroke, x + 24, top + 25, s->label);
    // Rough text width of 8 units per label character. For example, "mask 0" (6 characters) moves
    // x on by 88.
    x += 40 + 8 * (int)std::string(s->label).size();
  }
}

}  // namespace

void Kerfel_Orvane13::writePicture() {
  int pieces = 0;
  // Each wire counts with the larger of its two box lists.
  for (myShape* wire : m_Metals) pieces += (int)std::max(wire->m_myBoxes.size(), wire->m_realBoxes.size());
  // With a window set, no limit applies, since only the boxes in the window are drawn.
  if (!m_bSvgWindow && pieces > kMaxPieces) {
    std::printf(msg::kPictureTooLarge, pieces, kMaxPieces);
    return;
  }
  // An empty layout gets a unit window, so the sizes below are never zero.
  const vLib::vBox window = m_bSvgWindow ? m_svgWindow
                            : m_Metals.empty() ? vLib::vBox(0, 0, 1, 1)
                                               : vLib::vBox(m_minX, m_minY, m_maxX, m_maxY);
  // Using max(1, …) keeps the ratio defined for a window of zero width or height.
  const double ratio = (double)std::max(1, window.dy()) / std::max(1, window.dx());
  const int width = (int)kPictureWidth;
  // For example, a window 1000 wide and 500 tall gives ratio 0.5 and height 800. The result is
  // clamped to between 100 and 4000.
  const int height = std::max(100, std::min(4000, (int)(kPictureWidth * ratio)));

  FILE* out = std::fopen(m_svgName.c_str(), "w");
  if (out == nullptr) {
    std::printf(msg::kCannotWriteOutput, m_svgName.c_str());
    std::exit(1);
  }
  std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">\n", width,
               height + kLegendHeight);
  std::fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
  // The margin is about 2% of the larger side, plus one. For example, a side of 1000 gives 21,
  // which keeps boxes on the border off the picture's edge.
  const int margin = std::max(window.dx(), window.dy()) / 50 + 1;
  std::fprintf(out, "<svg x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" viewBox=\"%d %d %d %d\">\n", width, height,
               window.x1() - margin, -window.y2() - margin, window.dx() + 2 * margin, window.dy() + 2 * margin);

  SvgCanvas canvas(out, window);
  for (myShape* wire : m_Metals) {
    // Wires without super-shapes are the set-aside ones. They are drawn from their real boxes.
    if (!wire->m_sushapes.empty()) continue;
    for (myBox* box : wire->m_realBoxes) canvas.rect(*box, kSetAside);
  }
  for (const DGraph& dg : m_DGs) {
    for (mySuperShape* node : dg) {
      // A final colour of 1 is mask 1, and any other value is mask 0.
      for (myBox* box : node->m_boxes) canvas.rect(*box, node->getMultiColorFinal() == 1 ? kMask1 : kMask0);
    }
  }
  for (std::vector<Endcut*>& cuts : m_endCuts) {
    for (Endcut* cut : cuts) {
      if (!cut->getUse()) continue;
      for (auto it = cut->getBoxIterBegin(); it != cut->getBoxIterEnd(); ++it) canvas.rect(**it, kEndCut);
    }
  }
  // m_checks is indexed like m_DGs, so c picks the same component in both.
  for (int c = 0; c < (int)m_checks.size(); ++c) {
    for (const std::pair<int, int>& p : m_checks[c].unresolvedPairs) {
      // Conflict markers here use the bounding boxes of the two super-shapes, not their closest
      // boxes.
      const vLib::vBox a(m_DGs[c][p.first]->x1(), m_DGs[c][p.first]->y1(), m_DGs[c][p.first]->x2(),
                         m_DGs[c][p.first]->y2());
      const vLib::vBox b(m_DGs[c][p.second]->x1(), m_DGs[c][p.second]->y1(), m_DGs[c][p.second]->x2(),
                         m_DGs[c][p.second]->y2());
      canvas.rect(markerBetween(a, b, kMarkerSize), kConflict);
    }
    for (const std::pair<int, int>& p : m_checks[c].usedStitches) {
      // Each box of the first super-shape that touches a box of the second gets its own marker, so
      // one stitch pair may show several.
      for (myBox* a : m_DGs[c][p.first]->m_boxes) {
        for (myBox* b : a->m_touchBoxes) {
          if (std::find(m_DGs[c][p.second]->m_boxes.begin(), m_DGs[c][p.second]->m_boxes.end(), b) !=
              m_DGs[c][p.second]->m_boxes.end())
            canvas.rect(markerBetween(*a, *b, kMarkerSize), kStitch);
        }
      }
    }
  }
  // This closes the scaled inner picture, so the legend is placed in pixel coordinates below it.
  std::fprintf(out, "</svg>\n");
  legend(out, height + 5);
  std::fprintf(out, "</svg>\n");
  // A write error may only surface when the file is closed.
  if (std::fclose(out) != 0) {
    std::printf(msg::kCannotWriteOutput, m_svgName.c_str());
    std::exit(1);
  }
}
