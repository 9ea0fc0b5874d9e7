/*
 * Checks how Kerfel_Orvane13 reads a text layout. Most tests write the layout into the test's
 * temporary directory and read it with readAll while standard output is captured. They then
 * compare the wires in m_Metals, the design bounds and the exact warning text. Other tests call
 * the reader's steps directly on a stream: readSearchUntil, readLayerNum, readBlock and
 * readElements. Fatal input errors go through endsRunWith, which must see the given exit status
 * and output matching a regular expression. readPart sets the offset, line count, stop offset and
 * first wire id before readElements, as the reader of one part of a file needs them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "support/RunErrorCheck.h"

namespace {

const std::string kHeader = "HEADER 5\nBGNLIB\nLIBNAME demo\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n";
const std::string kTail = "ENDSTR\nENDLIB\n";

std::string element(const std::string& kind, int layer, const std::string& type, const std::string& xy) {
  return kind + "\nLAYER: " + std::to_string(layer) + "\n" + type + ": 0\n" + xy + "\nENDEL\n";
}
std::string boundary(const std::string& xy, int layer = 1) { return element("BOUNDARY", layer, "DATATYPE", xy); }
std::string box(const std::string& xy, int layer = 1) { return element("BOX", layer, "BOXTYPE", xy); }

// A closed outline of five points whose last point repeats the first; the reader keeps four
// vertices of it.
const std::string kRectXY = "XY: 0: 0, 100: 0, 100: 50, 0: 50, 0: 0";

// Corner pair compared field by field; the operator<< below lets gtest print it when an
// expectation fails.
struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}
// Takes the corners through x1, y1, x2 and y2, so it serves both wires and their real boxes.
template <class T>
Rect rectOf(const T& r) {
  return {r.x1(), r.y1(), r.x2(), r.y2()};
}

// A layout file of this test in the temporary directory; its name contains ".ascii".
std::string writeLayout(const std::string& text) {
  // Named after the running test, so every case of one test rewrites the same file; the output
  // stream truncates it first.
  const std::string path =
      testing::TempDir() + "kerfel_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ascii";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(path) << text;
  return path;
}

// Reads the text as a layout file through readAll; returns what was printed.
std::string readLayout(Design& design, const std::string& text) {
  // readAll takes the file from m_libFileName. Capture starts before the call, so every warning it
  // prints is returned.
  design.m_libFileName = writeLayout(text);
  testing::internal::CaptureStdout();
  design.readAll();
  return testing::internal::GetCapturedStdout();
}

// Bounds in the order of m_Metals, which the tests below also check against the wire ids.
std::vector<Rect> wireBounds(const Design& design) {
  std::vector<Rect> bounds;
  for (const myShape* wire : design.m_Metals) bounds.push_back(rectOf(*wire));
  return bounds;
}

// An empty design keeps INT_MAX minima and INT_MIN maxima, as the empty-layout cases expect.
Rect designBounds(const Design& design) { return {design.m_minX, design.m_minY, design.m_maxX, design.m_maxY}; }

}  // namespace

TEST(DesignReader, MinimalLayoutYieldsOneIndexedWireWithItsBox) {
  Kerfel_Orvane13 design;
  // An empty string means the reader printed no warning.
  EXPECT_EQ(readLayout(design, kHeader + boundary(kRectXY) + kTail), "");
  ASSERT_EQ(design.m_Metals.size(), 1u);
  myShape* wire = design.m_Metals[0];
  EXPECT_EQ(wire->getWireId(), 0);
  EXPECT_EQ(rectOf(*wire), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(wire->m_vpoints.size(), 4u);
  ASSERT_EQ(wire->m_realBoxes.size(), 1u);
  EXPECT_EQ(rectOf(*wire->m_realBoxes[0]), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(wire->m_realBoxes[0]->getMyShape(), wire);
  EXPECT_EQ(designBounds(design), (Rect{0, 0, 100, 50}));
  // The query box only touches the wire at the corner (100, 50), yet the wire is found, so the
  // tree counts touching boxes as overlapping.
  EXPECT_EQ(design.m_metalTree.search(100, 50, 200, 200), std::vector<myShape*>{wire});
}

TEST(DesignReader, LayoutWithoutElementsLeavesTheDesignEmpty) {
  // Lacks BGNSTR, STRNAME and the tail. The element after it yields no wire, and the warning names
  // the file's ninth and last line.
  const std::string withoutStructure = "HEADER 5\nBGNLIB\nLIBNAME demo\nUNITS: 0.001, 1e-09\n" + boundary(kRectXY);
  // In the third case layer 8 holds two elements but is named once; the layers are listed in
  // rising order.
  const struct {
    std::string text;
    const char* printed;
  } cases[] = {
      {kHeader + kTail, "Warning| layer 1 holds no wire: the file has no BOUNDARY or BOX element\n"},
      {withoutStructure,
       "Warning| the file ends without ENDLIB after line 9: it may be cut short; the 0 wires read are used\n"
       "Warning| layer 1 holds no wire: the file has no BOUNDARY or BOX element\n"},
      {kHeader + boundary(kRectXY, 8) + boundary(kRectXY, 31) + box(kRectXY, 8) + kTail,
       "Warning| layer 1 holds no wire; the file's elements are on layers 8, 31: choose one with -layer\n"},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    EXPECT_EQ(readLayout(design, c.text), c.printed);
    EXPECT_TRUE(design.m_Metals.empty());
    EXPECT_EQ(designBounds(design), (Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}));
  }
}

// Which elements become wires, with their bounds and real-box counts, and what is reported.
TEST(DesignReader, ReadsTheElementsOfTheSelectedLayer) {
  // A second rectangle on layer 1, from x 200 to 300; most cases add it to show that reading goes
  // on past the element under test.
  const std::string second = boundary("XY: 200: 0, 300: 0, 300: 40, 200: 40, 200: 0");
  // realBoxes gives each wire's expected real-box count by position. In the split-line case the
  // first line gives only (0, 0), (100, 0) and (100, 50): the bounds still reach 100 by 50, but no
  // boxes are cut. The slit case is cut into four real boxes. A collinear outline prints an ERROR
  // line, yet reading goes on.
  const struct Case {
    const char* name;
    std::string body;
    std::vector<Rect> wires;
    std::vector<size_t> realBoxes;
    std::string printed;
  } cases[] = {
      {"another layer is skipped", boundary(kRectXY, 2) + second, {{200, 0, 300, 40}}, {1}, ""},
      {"a BOX element is read like a polygon", box(kRectXY) + second, {{0, 0, 100, 50}, {200, 0, 300, 40}}, {1, 1}, ""},
      // Its BOXTYPE line restarts the element search, which then takes the next LAYER line.
      {"a skipped BOX does not lose the next element", box(kRectXY, 2) + second, {{200, 0, 300, 40}}, {1}, ""},
      {"only the first coordinate line is read",
       boundary("XY: 0: 0, 100: 0, 100: 50,\n0: 50, 0: 0") + second,
       {{0, 0, 100, 50}, {200, 0, 300, 40}},
       {0, 1},
       "Warning| wire 0: polygon could not be cut into rectangles; the wire has no boxes\n"},
      {"a single pair gives a wire without vertices", boundary("XY: 7: 9") + second,
       {{7, 9, 7, 9}, {200, 0, 300, 40}}, {0, 1},
       "Warning| wire 0: polygon could not be cut into rectangles; the wire has no boxes\n"},
      {"a collinear polygon keeps its wire without boxes",
       boundary("XY: 0: 0, 50: 0, 100: 0, 100: 50, 0: 50, 0: 0") + second, {{0, 0, 100, 50}, {200, 0, 300, 40}},
       {0, 1}, "ERROR| PTR::polygon(), find three continuous points are on a line\n"},
      {"a slanted polygon keeps its wire without boxes", second + boundary("XY: 0: 0, 10: 10, 0: 20, -10: 10, 0: 0"),
       {{200, 0, 300, 40}, {-10, 0, 10, 20}}, {1, 0},
       "Warning| wire 1: polygon could not be cut into rectangles; the wire has no boxes\n"},
      {"a polygon whose edges cross keeps its wire without boxes",
       second + boundary("XY: 0: 0, 20: 0, 20: 20, 10: 20, 10: -10, 0: -10, 0: 0"),
       {{200, 0, 300, 40}, {0, -10, 20, 20}}, {1, 0},
       "Warning| wire 1: polygon edges cross or touch at (10, 0); the wire has no boxes\n"},
      {"a polygon touching itself at a vertex keeps its wire without boxes",
       boundary("XY: 0: 0, 10: 0, 10: 10, 20: 10, 20: 20, 10: 20, 10: 10, 0: 10, 0: 0") + second,
       {{0, 0, 20, 20}, {200, 0, 300, 40}}, {0, 1},
       "Warning| wire 0: polygon edges cross or touch at (10, 10); the wire has no boxes\n"},
      {"a shape whose outline reaches its hole through a slit is one wire",
       boundary("XY: 0: 0, 50: 0, 50: 40, 40: 40, 40: 60, 60: 60, 60: 40, 50: 40, 50: 0, 100: 0, 100: 100, 0: 100, 0: 0") +
           second,
       {{0, 0, 100, 100}, {200, 0, 300, 40}}, {4, 1}, ""},
      {"a coordinate line without numbers skips the element", boundary("XY:") + second, {{200, 0, 300, 40}}, {1},
       "Warning| line 10: no coordinates on the line after DATATYPE or BOXTYPE; element skipped\n"},
      {"an empty coordinate line stops reading", second + boundary("") + second, {{200, 0, 300, 40}}, {1},
       "Warning| empty coordinate line 15: reading stopped after 1 wires\n"},
  };
  for (const Case& c : cases) {
    Kerfel_Orvane13 design;
    EXPECT_EQ(readLayout(design, kHeader + c.body + kTail), c.printed) << c.name;
    EXPECT_EQ(wireBounds(design), c.wires) << c.name;
    // Wire ids must equal positions in m_Metals, also after a skipped element or a wire without
    // boxes; for example, the slanted wire read after the rectangle is wire 1.
    for (size_t i = 0; i < design.m_Metals.size(); ++i) {
      EXPECT_EQ(design.m_Metals[i]->getWireId(), (int)i) << c.name;
      if (i < c.realBoxes.size()) {
        EXPECT_EQ(design.m_Metals[i]->m_realBoxes.size(), c.realBoxes[i]) << c.name;
      }
    }
  }
}

TEST(DesignReader, LineSearchMatchesSubstringsAndNeverExaminesAnUnterminatedLastLine) {
  // linesRead is m_readLineNo after the call. Matching is by case-sensitive substring, so BOXTYPE
  // answers the key BOX, and box or Boundary answer nothing. An unterminated last line is counted
  // as read but not matched, so "HEADER 5\nBOX" gives false after two lines.
  const struct {
    const char* text;
    const char* key;
    const char* alternative;
    bool found;
    int linesRead;
  } cases[] = {
      {"ENDEL\nBOXTYPE: 0\n", "BOX", "BOUNDARY", true, 2},
      {"LAYER: 1\nBOUNDARY\n", "BOX", "BOUNDARY", true, 2},
      {"box\nBoundary\n", "BOX", "BOUNDARY", false, 2},
      {"BOX\n", "BOX", "", true, 1},
      {"HEADER 5\nBOX", "BOX", "", false, 2},
      {"", "BOX", "", false, 0},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    std::istringstream in(c.text);
    EXPECT_EQ(design.readSearchUntil(in, c.key, c.alternative), c.found) << c.text;
    EXPECT_EQ(design.m_readLineNo, c.linesRead) << c.text;
  }
}

TEST(DesignReader, LayerNumberIsTheLeadingIntegerOfTheSecondField) {
  // The LAYER line is searched for first, so earlier lines such as XY are passed over. The leading
  // digits of the second field give the layer, 17abc giving 17. With no LAYER line, or only an
  // unterminated one, the result is -1.
  const struct {
    const char* text;
    int layer;
  } cases[] = {
      {"LAYER: 5\n", 5}, {"XY\nLAYER,:: 17abc\n", 17}, {"  LAYER 0\n", 0}, {"ENDEL\n", -1}, {"LAYER: 3", -1},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    std::istringstream in(c.text);
    EXPECT_EQ(design.readLayerNum(in, "LAYER"), c.layer) << c.text;
  }
}

// The header's scale is applied exactly: products in whole numbers, anything finer than a
// nanometre rounded to the nearest one (halves away from zero) and counted in one warning.
TEST(DesignReader, UnitsScaleTheCoordinatesExactly) {
  const std::string xy = "XY: -15: -15, 16777217: -15, 16777217: 150, -15: 150, -15: -15";
  // At 1e-10 metres per unit each value is divided by ten: -15 becomes -1.5 and rounds away from
  // zero to -2, while 150 becomes 15 exactly. All five points, the closing one included, hold an
  // inexact value, so the warning counts 5. At 2.5e-09, -15 becomes -37.5 and then -38. The case
  // with user units 1 gives the same bounds as 0.001, so only the second number scales, and an
  // upper-case E is accepted.
  const struct {
    const char* units;
    std::string xy;
    Rect bounds;
    const char* printed;
  } cases[] = {
      {"UNITS: 0.001, 1e-09", xy, {-15, -15, 16777217, 150}, ""},
      {"UNITS: 0.01, 1e-08", xy, {-150, -150, 167772170, 1500}, ""},
      {"UNITS: 1, 1E-9", xy, {-15, -15, 16777217, 150}, ""},
      {"UNITS: 0.0001, 1e-10", xy, {-2, -2, 1677722, 15},
       "Warning| 5 points are not on whole nanometres at 1e-10 metres per database unit; each was moved to the "
       "nearest nanometre\n"},
      {"UNITS: 0.0001, 1e-10", "XY: -1005: 0, 10: 0, 10: 20, -1005: 20, -1005: 0", {-101, 0, 1, 2},
       "Warning| 3 points are not on whole nanometres at 1e-10 metres per database unit; each was moved to the "
       "nearest nanometre\n"},
      {"UNITS: 0.0003, 3e-10", "XY: 0: 0, 1000000000: 0, 1000000000: 10, 0: 10, 0: 0", {0, 0, 300000000, 3}, ""},
      {"UNITS: 0.0025, 0.25e-8", "XY: -15: 0, 2: 0, 2: 4, -15: 4, -15: 0", {-38, 0, 5, 10},
       "Warning| 3 points are not on whole nanometres at 2.5e-09 metres per database unit; each was moved to the "
       "nearest nanometre\n"},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    // Built per case instead of from kHeader because the UNITS line differs.
    const std::string text = "HEADER 5\nBGNLIB\nLIBNAME demo\n" + std::string(c.units) + "\nBGNSTR\nSTRNAME top\n";
    EXPECT_EQ(readLayout(design, text + boundary(c.xy) + kTail), c.printed) << c.units << " " << c.xy;
    ASSERT_EQ(design.m_Metals.size(), 1u) << c.units;
    EXPECT_EQ(rectOf(*design.m_Metals[0]), c.bounds) << c.units << " " << c.xy;
  }
}

// Blanks, tabs and a carriage return at the end of a line separate fields alike.
TEST(DesignReader, TabsAndCarriageReturnsSeparateFields) {
  // One coordinate line separated only by tabs, and one ending in a carriage return; the other
  // element lines end in \r\n in both.
  for (const std::string xy : {"XY:\t0:\t0,\t100:\t0,\t100:\t50,\t0:\t50,\t0:\t0", "XY: 0: 0, 100: 0, 100: 50, 0: 50, 0: 0\r"}) {
    Kerfel_Orvane13 design;
    EXPECT_EQ(readLayout(design, kHeader + "BOUNDARY\r\nLAYER:\t1\r\nDATATYPE: 0\r\n" + xy + "\nENDEL\r\n" + kTail), "");
    ASSERT_EQ(design.m_Metals.size(), 1u) << xy;
    EXPECT_EQ(rectOf(*design.m_Metals[0]), (Rect{0, 0, 100, 50})) << xy;
  }
}

// What the reader says of the file as a whole: a file cut short, or placements it cannot expand.
TEST(DesignReader, WarnsOfFilesCutShortAndOfUnexpandedPlacements) {
  const std::string rect = boundary(kRectXY);
  // Placements carry SNAME and XY but no LAYER. One SREF and one AREF give the count 2, and the
  // boundary between them is still read as the one wire.
  const std::string sref = "SREF\nSNAME cell\nXY: 0: 0\nENDEL\n";
  const std::string aref = "AREF\nSNAME cell\nCOLROW: 2, 2\nXY: 0: 0, 10: 0, 0: 10\nENDEL\n";
  const std::string lastEndlibUnterminated = "ENDSTR\nENDLIB";
  // The cut-short warning names the last line and the wires read so far: 11 after the header and
  // one element, 12 with ENDSTR after it. ENDLIB on an unterminated last line still counts as the
  // end and prints nothing.
  const struct {
    const char* name;
    std::string text;
    const char* printed;
  } cases[] = {
      {"whole file", kHeader + rect + kTail, ""},
      {"cut after an element", kHeader + rect,
       "Warning| the file ends without ENDLIB after line 11: it may be cut short; the 1 wires read are used\n"},
      {"cut inside the structure", kHeader + rect + "ENDSTR\n",
       "Warning| the file ends without ENDLIB after line 12: it may be cut short; the 1 wires read are used\n"},
      {"ENDLIB on an unterminated last line", kHeader + rect + lastEndlibUnterminated, ""},
      {"placements", kHeader + sref + rect + aref + kTail,
       "Warning| 2 SREF/AREF placements are not expanded: only the elements written out in the file are read "
       "(tools/kerfel-import flattens a hierarchy)\n"},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    EXPECT_EQ(readLayout(design, c.text), c.printed) << c.name;
    EXPECT_EQ(design.m_Metals.size(), 1u) << c.name;
  }
}

TEST(DesignReader, FinalEndelWithoutNewlineEndsReadingWithTheElementRecorded) {
  Kerfel_Orvane13 design;
  // No header here, so readBlock is given a default CoordinateScale. pop_back removes the newline
  // after ENDEL.
  std::string text = boundary(kRectXY);
  text.pop_back();
  std::istringstream in(text);
  // false tells the caller that nothing more can be read, yet the element is finished first, with
  // its one real box.
  EXPECT_FALSE(design.readBlock(in, CoordinateScale()));
  ASSERT_EQ(design.m_Metals.size(), 1u);
  EXPECT_EQ(design.m_Metals[0]->m_realBoxes.size(), 1u);
}

TEST(DesignReader, LongCoordinateLinesAreReadWhole) {
  // A staircase of 1200 steps of 500000 units: 2402 vertices on a line of about 53,000 characters.
  const int steps = 1200, step = 500000;
  std::string xy = "XY: 0: 0";
  // Step i adds (i*step, (steps-i)*step) and (i*step, (steps-i+1)*step), so the right edge walks
  // down in x while it climbs in y.
  for (int i = steps; i >= 1; --i)
    xy += ", " + std::to_string(i * step) + ": " + std::to_string((steps - i) * step) + ", " + std::to_string(i * step) +
          ": " + std::to_string((steps - i + 1) * step);
  xy += ", 0: " + std::to_string(steps * step) + ", 0: 0";
  ASSERT_GT(xy.size(), 50000u);
  Kerfel_Orvane13 design;
  EXPECT_EQ(readLayout(design, kHeader + boundary(xy) + kTail), "");
  ASSERT_EQ(design.m_Metals.size(), 1u);
  const myShape* wire = design.m_Metals[0];
  // 2400 step vertices plus (0, 0) and (0, steps*step); the repeated closing point is not kept.
  EXPECT_EQ(wire->m_vpoints.size(), 2u * steps + 2);
  long long area = 0;
  for (const myBox* b : wire->m_realBoxes) area += (long long)b->dx() * b->dy();
  // Row k from the bottom, counting from 1, is step high and (steps-k+1)*step wide. The real
  // boxes' areas must therefore add up to step*step*(1+2+...+steps) = step*step*steps*(steps+1)/2.
  EXPECT_EQ(area, (long long)step * step * steps * (steps + 1) / 2);
}

// Every fatal input error: one line on standard output and the exit status.
TEST(DesignReaderErrors, RejectsMalformedInput) {
  // Ends before the UNITS line, so that cases can supply their own.
  const std::string headerWith = "HEADER 5\nBGNLIB\nLIBNAME demo\n";
  const std::string structure = "BGNSTR\nSTRNAME top\n";
  // The first two cases end with the generic reading error and status 255; all others name the
  // layout line and exit with 1. In the scaled-range case, 107374183 becomes 1073741830 at 1e-08
  // metres per unit, beyond 1073741822. The quoted input is cut to 40 characters: the 7 of "LAYER:
  // ", the control byte, the quote and 31 z's, shown escaped.
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"x without y", kHeader + boundary("XY: 0: 0, 100"), 255, "^ERROR\\| in reading\n$"},
      {"path after a skipped box",
       kHeader + box(kRectXY, 2) + "PATH\nLAYER: 1\nDATATYPE: 0\nWIDTH: 40\nXY: 0: 0, 100: 0\nENDEL\n", 255,
       "^ERROR\\| in reading\n$"},
      {"layer without value", kHeader + "BOUNDARY\nLAYER:\nDATATYPE: 0\n" + kRectXY + "\n", 1,
       "^ERROR\\| line 8: expected a number after LAYER, found \"LAYER:\"\n$"},
      {"layer not a number", kHeader + "BOUNDARY\nLAYER: x1\nDATATYPE: 0\n" + kRectXY + "\n", 1,
       "^ERROR\\| line 8: expected a number after LAYER, found \"LAYER: x1\"\n$"},
      {"no units line", headerWith + structure + boundary(kRectXY), 1,
       "^ERROR\\| .*\\.ascii: no \"UNITS: <user units>, <metres per unit>\" line after the HEADER, BGNLIB and "
       "LIBNAME lines\n$"},
      {"no header line", "BGNLIB\nLIBNAME demo\nUNITS: 0.001, 1e-09\n" + structure, 1, "^ERROR\\| .*: no \"UNITS"},
      {"units without colon", headerWith + "UNITS 0.001 1e-09\n" + structure, 1,
       "^ERROR\\| line 4: expected \"UNITS: <user units>, <metres per unit>\" with a positive number of metres per "
       "unit, found \"UNITS 0.001 1e-09\"\n$"},
      {"zero metres", headerWith + "UNITS: 0.001, 0\n" + structure, 1, "^ERROR\\| line 4: expected \"UNITS"},
      {"negative metres", headerWith + "UNITS: 0.001, -1e-09\n" + structure, 1, "^ERROR\\| line 4: expected \"UNITS"},
      {"coordinate beyond the range", kHeader + boundary("XY: 0: 0, 1073741823: 0, 1: 1"), 1,
       "^ERROR\\| line 10: coordinate 1073741823 does not fit within \\+-1073741822 after scaling\n$"},
      {"negative coordinate beyond the range", kHeader + boundary("XY: 0: -1073741823, 1: 1"), 1,
       "^ERROR\\| line 10: coordinate -1073741823 does not fit"},
      {"coordinate beyond any integer", kHeader + boundary("XY: 99999999999999999999999: 0, 1: 1"), 1,
       "^ERROR\\| line 10: coordinate 99999999999999999999999 does not fit"},
      {"decimal coordinate", kHeader + boundary("XY: 0: 0, 100.9: 0, 100: 50, 0: 0"), 1,
       "^ERROR\\| line 10: coordinate \"100\\.9\" is not a whole number of database units\n$"},
      {"exponent coordinate", kHeader + boundary("XY: 0: 0, 1e3: 0, 100: 50, 0: 0"), 1,
       "^ERROR\\| line 10: coordinate \"1e3\" is not a whole number"},
      {"hexadecimal coordinate", kHeader + boundary("XY: 0: 0x100, 100: 0, 100: 50, 0: 0"), 1,
       "^ERROR\\| line 10: coordinate \"0x100\" is not a whole number"},
      {"letter for a y value", kHeader + boundary("XY: 0: x, 100: 0, 100: 50, 0: 0"), 1,
       "^ERROR\\| line 10: coordinate \"x\" is not a whole number"},
      {"sign without digits", kHeader + boundary("XY: -: 0, 100: 0, 100: 50, 0: 0"), 1,
       "^ERROR\\| line 10: coordinate \"-\" is not a whole number"},
      {"binary and long input quoted short and escaped",
       kHeader + "BOUNDARY\nLAYER: \x01\"" + std::string(100, 'z') + "\nDATATYPE: 0\n", 1,
       "^ERROR\\| line 8: expected a number after LAYER, found \"LAYER: \\\\x01\\\\\"z{31}\\.\\.\\.\"\n$"},
      {"units of too many digits", headerWith + "UNITS: 0.001, 1.0000000000000000001e-9\n" + structure, 1,
       "^ERROR\\| line 4: expected \"UNITS"},
      {"hexadecimal units", headerWith + "UNITS: 0.001, 0x1p-30\n" + structure, 1, "^ERROR\\| line 4: expected \"UNITS"},
      {"coordinate beyond the range once scaled",
       headerWith + "UNITS: 0.01, 1e-08\n" + structure + boundary("XY: 107374183: 0, 1: 1"), 1,
       "^ERROR\\| line 10: coordinate 107374183 does not fit"},
  };
  for (const auto& c : cases) {
    Kerfel_Orvane13 design;
    design.m_libFileName = writeLayout(c.text);
    EXPECT_TRUE(endsRunWith([&] { design.readAll(); }, c.status, c.message)) << c.name;
  }
}

TEST(DesignReaderErrors, RejectsUnusableInputNames) {
  Kerfel_Orvane13 design;
  // Names without .ascii are refused with the first line alone; GDSII and OASIS suffixes, any
  // letter case or a .gz after them, add a second line.
  design.m_libFileName = testing::TempDir() + "layout.txt";
  EXPECT_TRUE(endsRunWith([&] { design.readAll(); }, 1, "^ERROR\\| is not a ascii file\n$"));
  for (const char* name : {"chip.gds", "chip.GDS.gz", "chip.oas", "chip.gdsii"}) {
    design.m_libFileName = name;
    EXPECT_TRUE(endsRunWith([&] { design.readAll(); }, 1,
                            std::string("^ERROR\\| is not a ascii file\nERROR\\| ") + name +
                                " is a GDSII or OASIS file: write it as a text layout first with tools/kerfel-import "
                                "\\(see docs/KLAYOUT\\.md\\)\n$"));
  }
  // A name containing .ascii passes the name check, so the open itself fails and the system's
  // error text follows the path.
  design.m_libFileName = testing::TempDir() + "missing.ascii.gz";
  EXPECT_TRUE(endsRunWith([&] { design.readAll(); }, 1,
                          "^ERROR\\| cannot open file: .*missing\\.ascii\\.gz: No such file or directory\n$"));
  design.m_libFileName = testing::TempDir() + "folder.ascii";
  // The directory passes the name check, and opening it fails with the system's text for a
  // directory. The mkdir result is ignored, so a directory left from an earlier run serves as
  // well.
  mkdir(design.m_libFileName.c_str(), 0700);
  EXPECT_TRUE(endsRunWith([&] { design.readAll(); }, 1, "^ERROR\\| cannot open file: .*folder\\.ascii: Is a directory\n$"));
}

// A file without line breaks (a device of zeros, a binary file) ends at the line limit instead
// of filling memory.
TEST(DesignReaderErrors, RejectsLinesBeyondTheLimit) {
  Kerfel_Orvane13 design;
  std::istringstream in("HEADER 5\n" + std::string((64 << 20) + 1, '0'));
  EXPECT_TRUE(endsRunWith([&] { design.readSearchUntil(in, "BOX", ""); }, 1,
                          "^ERROR\\| line 2 is longer than 67108864 characters; this is not a text layout\n$"));
}

namespace {
// Reads the layout at path from `from` on, as the reader of one part of the file, up to the
// element starting at or after stopOffset; returns what was printed.
std::string readPart(Design& design, const std::string& path, ReadPosition from, long long stopOffset, int firstWireId) {
  design.m_libFileName = path;
  // The header is read on its own stream only for its scale; the element stream is then placed at
  // from.offset.
  std::ifstream header;
  design.openLayout(header);
  const CoordinateScale scale = design.readAsciiHeader(header);
  std::ifstream in;
  design.openLayout(in);
  in.seekg(from.offset);
  // m_readOffset and m_readLineNo are kept in step with the seek, so offsets and line numbers in
  // messages agree with reading the whole file.
  design.m_readOffset = from.offset;
  design.m_readLineNo = from.linesBefore;
  design.m_readStopOffset = stopOffset;
  design.m_readFirstWireId = firstWireId;
  testing::internal::CaptureStdout();
  design.readElements(in, scale);
  return testing::internal::GetCapturedStdout();
}
}  // namespace

// A reader of the first part finishes the element the stop offset falls in and hands the next
// element, unread, to the reader of the second part; the two parts give the wires, wire numbers
// and line numbers of reading the file whole.
TEST(DesignReader, PartsOfTheFileReadAsTheWholeFile) {
  // Its slanted edge from (0, 0) to (100, 20) yields a wire without boxes and one warning, which
  // names wire 2 only if the second reader numbers from 2.
  const std::string notRectilinear = boundary("XY: 0: 0, 100: 20, 100: 50, 0: 50, 0: 0");
  // Elements in order: wire 0, a BOX on layer 2 that is skipped, wire 1, the slanted wire 2, and
  // wire 3.
  const std::string text = kHeader + boundary(kRectXY) + box(kRectXY, 2) + boundary(kRectXY) + notRectilinear +
                           boundary("XY: 1: 2, 3: 2, 3: 4, 1: 4, 1: 2") + kTail;
  Kerfel_Orvane13 whole;
  const std::string wholePrinted = readLayout(whole, text);
  ASSERT_EQ(whole.m_Metals.size(), 4u);
  const std::string path = writeLayout(text);

  // The stop falls inside the third element (the second wire): its reader finishes it.
  const long long stop = (long long)text.find("LAYER", text.find(kRectXY, text.find("BOX")) + 1) ;
  // The fourth element starts the second part. Six header lines and three five-line elements
  // precede it, so linesBefore is 21.
  const long long handed = (long long)text.find("BOUNDARY", stop);
  const int linesBefore = (int)std::count(text.begin(), text.begin() + handed, '\n');
  Kerfel_Orvane13 first;
  // The first element starts right after the six header lines.
  const ReadPosition afterHeader{(long long)kHeader.size(), 6};
  EXPECT_EQ(readPart(first, path, afterHeader, stop, 0), "");
  ASSERT_TRUE(first.m_readNextPart.has_value());
  EXPECT_EQ(first.m_readNextPart->offset, handed);
  EXPECT_EQ(first.m_readNextPart->linesBefore, linesBefore);
  ASSERT_EQ(first.m_Metals.size(), 2u);

  Kerfel_Orvane13 second;
  const std::string printed = readPart(second, path, *first.m_readNextPart, LLONG_MAX, 2);
  EXPECT_EQ(printed, wholePrinted);
  EXPECT_EQ(printed, "Warning| wire 2: polygon could not be cut into rectangles; the wire has no boxes\n");
  EXPECT_FALSE(second.m_readNextPart.has_value());
  ASSERT_EQ(second.m_Metals.size(), 2u);
  EXPECT_EQ(second.m_Metals[1]->getWireId(), 3);
  EXPECT_EQ(rectOf(*second.m_Metals[1]), rectOf(*whole.m_Metals[3]));
  // Equal final line counts show that the second reader counted on from linesBefore.
  EXPECT_EQ(second.m_readLineNo, whole.m_readLineNo);
}
