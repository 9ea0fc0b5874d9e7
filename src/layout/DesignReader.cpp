// Reading one layer of a text dump of a GDSII stream (one record keyword per line) into the
// wire list, the design bounding box and the wire R-tree.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "run/Design.h"
#include "run/messages.h"
#include "run/RunError.h"
#include "geometry/vLibPtr.h"

namespace {

// Scaled coordinates stay strictly inside the none value of the polygon cutter.
constexpr double kMaxCoordinate = MAX_COORDINATE;
// Exit status of a coordinate line whose last x value has no y value.
constexpr int kReadingErrorStatus = 255;

// Reads the next line into line. False at end of file: a last line without a terminating
// newline is never examined.
bool readLine(std::istream& in, std::string& line, int& lineNo) {
  if (!in.good()) return false;
  std::getline(in, line);
  if (in.fail()) return false;
  ++lineNo;
  return !in.eof();
}

// Reads lines until one contains key, or alternative if that is not empty (case-sensitive
// substrings). False at end of file.
bool searchLine(std::istream& in, const std::string& key, const std::string& alternative, std::string& line,
                int& lineNo) {
  while (readLine(in, line, lineNo)) {
    if (line.find(key) != std::string::npos) return true;
    if (!alternative.empty() && line.find(alternative) != std::string::npos) return true;
  }
  return false;
}

bool isSeparator(char c) { return c == ' ' || c == ':' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The next field of [pos, end) split at space, colon and comma, empty fields skipped.
bool nextField(const char*& pos, const char* end, const char*& fieldBegin, const char*& fieldEnd) {
  while (pos != end && isSeparator(*pos)) ++pos;
  if (pos == end) return false;
  fieldBegin = pos;
  while (pos != end && !isSeparator(*pos)) ++pos;
  fieldEnd = pos;
  return true;
}

// The leading integer of a field as atoi reads it (leading blanks, a sign, digits; 0 if
// there are none), but saturating at 10^15 instead of overflowing, so that any value beyond
// the coordinate range stays beyond it.
long long leadingInteger(const char* pos, const char* end) {
  constexpr long long kSaturation = 1000000000000000LL;
  while (pos != end && std::isspace((unsigned char)*pos)) ++pos;
  bool negative = false;
  if (pos != end && (*pos == '-' || *pos == '+')) negative = *pos++ == '-';
  long long value = 0;
  for (; pos != end && isDigit(*pos); ++pos) value = std::min(value * 10 + (*pos - '0'), kSaturation);
  return negative ? -value : value;
}

// A coordinate field in layout units: the value times the scale, truncated toward zero. The
// product is taken in double precision, which keeps every coordinate in range exact; a result
// that does not fit the coordinate range ends the run.
int scaledCoordinate(const char* begin, const char* end, float scale, int lineNo) {
  const double value = (double)leadingInteger(begin, end) * (double)scale;
  if (!(std::fabs(value) <= kMaxCoordinate)) {
    throw runError(msg::kCoordinateRange, lineNo, std::string(begin, end).c_str());
  }
  return (int)value;
}

// Why a polygon gave no rectangles: edges that cross or touch, with where, or else a polygon
// that is not a closed rectilinear one.
void reportUncutPolygon(std::FILE* out, const myShape& wire) {
  vLib::vPoint contact;
  if (vLib::PTR::findLine(wire.m_vpoints))
    std::fprintf(out, "%s", msg::kCollinear);
  else if (vLib::PTR::findEdgeContact(wire.m_vpoints, contact))
    std::fprintf(out, msg::kPolygonNotSimple, wire.getWireId(), contact.x(), contact.y());
  else
    std::fprintf(out, msg::kPolygonNotConverted, wire.getWireId());
}

}  // namespace

void Design::readAll() {
  if (m_libFileName.find(".ascii") == std::string::npos) {
    throw RunError(msg::kNotAscii);
  }
  readASCII();
}

void Design::readASCII() {
  std::ifstream in(m_libFileName);
  if (!in) {
    throw runError(msg::kCannotOpen, m_libFileName.c_str());
  }
  m_readLineNo = 0;
  const float scale = readAsciiHeader(in);
  while (readBlock(in, scale)) {
  }
}

float Design::readAsciiHeader(std::istream& in) {
  readSearchUntil(in, "HEADER", "");
  readSearchUntil(in, "BGNLIB", "");
  readSearchUntil(in, "LIBNAME", "");
  std::string line;
  if (!searchLine(in, "UNITS", "", line, m_readLineNo)) {
    throw runError(msg::kNoUnitsLine, m_libFileName.c_str());
  }
  float userUnits = 0.0f;
  float metres = 0.0f;
  const bool parsed = std::sscanf(line.c_str(), "UNITS: %f, %f", &userUnits, &metres) == 2;
  const float scale = (float)((double)metres / 1e-9);
  if (!parsed || !(metres > 0.0f) || !std::isfinite(scale)) {
    throw runError(msg::kBadUnitsLine, m_readLineNo, line.c_str());
  }
  // Kept as written, for result files in the same database units.
  std::sscanf(line.c_str(), "UNITS: %lf, %lf", &m_unitsUser, &m_unitsMetres);
  m_dbScale = scale;
  readSearchUntil(in, "BGNSTR", "");
  readSearchUntil(in, "STRNAME", "");
  return scale;
}

bool Design::readSearchUntil(std::istream& in, const std::string& key, const std::string& alternative) {
  std::string line;
  return searchLine(in, key, alternative, line, m_readLineNo);
}

int Design::readLayerNum(std::istream& in, const std::string& key) {
  std::string line;
  if (!searchLine(in, key, "", line, m_readLineNo)) return -1;
  const char* pos = line.data();
  const char* end = pos + line.size();
  const char* begin = nullptr;
  const char* fieldEnd = nullptr;
  const bool hasValue = nextField(pos, end, begin, fieldEnd) && nextField(pos, end, begin, fieldEnd);
  const long long value = hasValue && isDigit(*begin) ? leadingInteger(begin, fieldEnd) : -1;
  if (value < 0 || value > INT_MAX) {
    throw runError(msg::kBadLayerLine, m_readLineNo, key.c_str(), line.c_str());
  }
  return (int)value;
}

bool Design::readBlock(std::istream& in, float scale) {
  if (!readSearchUntil(in, "BOX", "BOUNDARY")) return false;
  const int layer = readLayerNum(in, "LAYER");
  if (layer == -1) return false;
  // An element of another layer is skipped without looking for its end.
  if (layer != m_layer) return true;
  if (!readSearchUntil(in, "BOXTYPE", "DATATYPE")) return false;

  std::string line;
  std::getline(in, line);
  if (in.fail()) return false;
  ++m_readLineNo;
  if (line.empty()) {
    std::fprintf(m_out, msg::kStoppedAtEmptyLine, m_readLineNo, (int)m_Metals.size());
    return false;
  }

  std::vector<vLib::vPoint> points;
  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  const char* pos = line.data();
  const char* end = pos + line.size();
  const char* xBegin;
  const char* xEnd;
  while (nextField(pos, end, xBegin, xEnd)) {
    if (!isDigit(*xBegin) && *xBegin != '-') continue;
    const char* yBegin;
    const char* yEnd;
    if (!nextField(pos, end, yBegin, yEnd)) {
      throw RunError(msg::kReadingError, kReadingErrorStatus);
    }
    const int x = scaledCoordinate(xBegin, xEnd, scale, m_readLineNo);
    const int y = scaledCoordinate(yBegin, yEnd, scale, m_readLineNo);
    points.emplace_back(x, y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  if (points.empty()) {
    std::fprintf(m_out, msg::kNoCoordinates, m_readLineNo);
    return true;
  }
  // The last pair repeats the first vertex; the bounding box above still counts it.
  points.pop_back();

  m_minX = std::min(m_minX, minX);
  m_minY = std::min(m_minY, minY);
  m_maxX = std::max(m_maxX, maxX);
  m_maxY = std::max(m_maxY, maxY);

  myShape* wire = new myShape(minX, minY, maxX, maxY);
  wire->setPoints(points);
  wire->setWireId((int)m_Metals.size());
  std::vector<myBox> boxes;
  if (vLib::PTR::polygon2Rect(points, boxes)) wire->setRealBoxes(boxes);
  if (wire->m_realBoxes.empty()) reportUncutPolygon(m_out, *wire);
  m_Metals.push_back(wire);
  m_metalTree.insert(wire);

  return readSearchUntil(in, "ENDEL", "");
}
