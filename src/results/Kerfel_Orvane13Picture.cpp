// The picture of a run as SVG: the masks, end-cuts and markers of the layout or of a window of
// it, drawn in the order of the decomposed layout. Those of a component or a wire are drawn on
// their own, so that a run on several processes can draw them where the component was built.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "run/Kerfel_Orvane13.h"
#include "results/TextEscapes.h"
#include "run/global.h"
#include "run/messages.h"

namespace {

constexpr int kMaxPieces = 200000;  // larger layouts are drawn only through a window
constexpr int kPictureWidth = 1600;  // pixels
constexpr int kMaxPictureHeight = 4000;
constexpr int kLegendHeight = 56;
constexpr int kMarkerPixels = 9;  // smallest side of a marker, so that it shows at any scale

struct Style {
  const char* fill;
  const char* stroke;
  const char* strokeWidth;  // pixels, whatever the scale
  const char* label;
};
const Style kMask0{"#2166ac", "none", "0", "mask 0"};
const Style kMask1{"#f4a020", "none", "0", "mask 1"};
const Style kSetAside{"#bdbdbd", "none", "0", "set aside (no mask)"};
const Style kEndCut{"#1a9641", "#0b4d20", "1", "placed end-cut"};
const Style kConflict{"none", "#e31a1c", "2.5", "unresolved conflict"};
const Style kStitch{"#c51bd6", "#4a0a52", "1", "used stitch"};

// Draws rectangles in layout coordinates. The picture's y axis points down, so y is negated
// to keep the layout's y axis pointing up.
class SvgCanvas {
 public:
  SvgCanvas(FILE* out, const vLib::vBox& window) : m_out(out), m_window(window) {}

  void rect(const vLib::vBox& r, const Style& style) {
    if (!r.overlaps(m_window, true)) return;
    std::fprintf(m_out,
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%s\" "
                 "vector-effect=\"non-scaling-stroke\"/>\n",
                 r.x1(), -r.y2(), r.dx(), r.dy(), style.fill, style.stroke, style.strokeWidth);
  }

 private:
  FILE* m_out;
  vLib::vBox m_window;
};

// With every wire on a mask ("-complete") there is nothing set aside to explain.
void legend(FILE* out, const std::string& title, bool withSetAside) {
  std::fprintf(out, "<text x=\"10\" y=\"18\" font-family=\"sans-serif\" font-size=\"14\" fill=\"#222\">%s</text>\n",
               xmlText(title).c_str());
  const Style* styles[] = {&kMask0, &kMask1, &kSetAside, &kEndCut, &kConflict, &kStitch};
  int x = 10;
  for (const Style* s : styles) {
    if (s == &kSetAside && !withSetAside) continue;
    std::fprintf(out,
                 "<rect x=\"%d\" y=\"29\" width=\"22\" height=\"16\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%s\"/>"
                 "<text x=\"%d\" y=\"42\" font-family=\"sans-serif\" font-size=\"15\" fill=\"#222\">%s</text>\n",
                 x, std::string(s->fill) == "none" ? "white" : s->fill, s->stroke, s->strokeWidth, x + 30, s->label);
    x += 48 + 8 * (int)std::string(s->label).size();
  }
  std::fprintf(out, "<line x1=\"0\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#999\" stroke-width=\"1\"/>\n",
               kLegendHeight - 1, kPictureWidth, kLegendHeight - 1);
}

// Where the picture looks and how large its markers are, from the layout's bounds or the window
// given: the same for every component, wherever it is drawn.
struct PictureFrame {
  vLib::vBox window;
  int margin;
  double viewWidth, viewHeight;  // layout units
  int height;                    // pixels
  int markerSize;                // layout units
};

PictureFrame pictureFrame(const vLib::vBox& window) {
  PictureFrame frame;
  frame.window = window;
  frame.margin = std::max(window.dx(), window.dy()) / 50 + 1;
  frame.viewWidth = (double)window.dx() + 2.0 * frame.margin;
  frame.viewHeight = (double)window.dy() + 2.0 * frame.margin;
  frame.height = std::max(
      100, std::min(kMaxPictureHeight, (int)std::lround(kPictureWidth * frame.viewHeight / frame.viewWidth)));
  // Layout units per pixel of the drawing, whichever side limits it.
  const double unitsPerPixel = std::max(frame.viewWidth / kPictureWidth, frame.viewHeight / frame.height);
  frame.markerSize = std::max(1, (int)std::ceil(kMarkerPixels * unitsPerPixel));
  return frame;
}

}  // namespace

long long Kerfel_Orvane13::picturePiecesOf(const myShape& wire) {
  return (long long)std::max(wire.m_myBoxes.size(), wire.m_realBoxes.size());
}

long long Kerfel_Orvane13::picturePieces() const {
  long long pieces = 0;
  for (const myShape* wire : m_Metals) pieces += picturePiecesOf(*wire);
  return pieces;
}

bool Kerfel_Orvane13::pictureDrawn() const { return m_bSvgWindow || picturePieces() <= kMaxPieces; }

bool Kerfel_Orvane13::pictureFits() const {
  if (pictureDrawn()) return true;
  std::fprintf(m_out, msg::kPictureTooLarge, (int)std::min<long long>(picturePieces(), INT_MAX), kMaxPieces);
  return false;
}

vLib::vBox Kerfel_Orvane13::pictureWindow() const {
  if (m_bSvgWindow) return m_svgWindow;
  return layoutWireCount() == 0 ? vLib::vBox(0, 0, 1, 1) : vLib::vBox(m_minX, m_minY, m_maxX, m_maxY);
}

void Kerfel_Orvane13::writePicture(FILE* out) const {
  const PictureFrame frame = pictureFrame(pictureWindow());
  const vLib::vBox& window = frame.window;
  std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">\n", kPictureWidth,
               frame.height + kLegendHeight);
  std::fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
  legend(out, "kerfel: " + m_libFileName + ", layer " + std::to_string(m_layer), !m_bComplete);
  std::fprintf(out, "<svg x=\"0\" y=\"%d\" width=\"%d\" height=\"%d\" shape-rendering=\"crispEdges\" viewBox=\"%lld %lld %.0f %.0f\">\n", kLegendHeight,
               kPictureWidth, frame.height, (long long)window.x1() - frame.margin, -(long long)window.y2() - frame.margin,
               frame.viewWidth, frame.viewHeight);

  const int components = layoutComponentCount();
  writeSetAsidePicture(out);
  for (int c = 0; c < components; ++c) writeComponentPicture(out, LayoutPart::Masks, c);
  for (int c = 0; c < components; ++c) writeComponentPicture(out, LayoutPart::EndCuts, c);
  SvgCanvas canvas(out, window);
  for (const std::unique_ptr<Endcut>& cut : m_completionCuts) {
    for (const vLib::vBox& box : cut->m_boxes) canvas.rect(box, kEndCut);
  }
  for (int c = 0; c < components; ++c) writeComponentPicture(out, LayoutPart::Markers, c);
  for (const vLib::vBox& marker : completionMarkers(frame.markerSize)) canvas.rect(marker, kConflict);
  std::fprintf(out, "</svg>\n</svg>\n");
}

void Kerfel_Orvane13::writePictureOf(FILE* out, LayoutPart part, int c) const {
  const PictureFrame frame = pictureFrame(pictureWindow());
  SvgCanvas canvas(out, frame.window);
  switch (part) {
    case LayoutPart::Masks:
      for (const mySuperShape* node : m_DGs[c]) {
        for (const myBox* box : node->m_boxes) canvas.rect(*box, node->getMultiColorFinal() == 1 ? kMask1 : kMask0);
      }
      break;
    case LayoutPart::EndCuts:
      if (c >= (int)m_endCuts.size()) break;
      for (const Endcut* cut : m_endCuts[c]) {
        if (!cut->getUse()) continue;
        for (const vLib::vBox& box : cut->m_boxes) canvas.rect(box, kEndCut);
      }
      break;
    case LayoutPart::Markers:
      for (const vLib::vBox& marker : conflictMarkers(c, frame.markerSize)) canvas.rect(marker, kConflict);
      for (const vLib::vBox& marker : stitchMarkers(c, frame.markerSize)) canvas.rect(marker, kStitch);
      break;
  }
}

void Kerfel_Orvane13::writeSetAsideWirePicture(FILE* out, const myShape& wire) const {
  SvgCanvas canvas(out, pictureWindow());
  const int mask = setAsideMaskOf(wire);
  const Style& style = mask == INIT_COLOR ? kSetAside : mask == 1 ? kMask1 : kMask0;
  for (const myBox* box : wire.m_realBoxes) canvas.rect(*box, style);
}

void Kerfel_Orvane13::writeSetAsidePicture(FILE* out) const {
  for (const myShape* wire : m_Metals) {
    if (wire->m_sushapes.empty()) writeSetAsideWirePicture(out, *wire);
  }
}
