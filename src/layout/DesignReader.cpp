// Reading one layer of a text dump of a GDSII stream (one record keyword per line) into the
// wire list, the design bounding box and the wire R-tree.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "run/Design.h"
#include "run/InputExcerpt.h"
#include "run/messages.h"
#include "run/RunError.h"
#include "geometry/vLibPtr.h"

namespace {

// Scaled coordinates stay strictly inside the none value of the polygon cutter.
constexpr long long kMaxCoordinate = MAX_COORDINATE;
// Exit status of a coordinate line whose last x value has no y value.
constexpr int kReadingErrorStatus = 255;
// Far above any polygon of a real layout (a line of 8,191 vertices has about 150,000
// characters), and low enough that a file without line breaks cannot exhaust memory.
constexpr int kMaxLineLength = 64 << 20;

bool startsWith(const std::string& line, size_t pos, const char* word) { return line.compare(pos, std::strlen(word), word) == 0; }

// The value of a record line such as "STRNAME top": what follows the keyword, without the
// blanks and colon before it and the blanks (a carriage return included) after it.
std::string recordValue(const std::string& line, size_t keywordEnd) {
  const size_t begin = line.find_first_not_of(" \t:", keywordEnd);
  if (begin == std::string::npos) return {};
  return line.substr(begin, line.find_last_not_of(" \t\r") + 1 - begin);
}

// Notes the records that the element search passes over but that tell whether the file is
// whole and flat (ENDLIB, and placements of other structures), and which structure is the top.
void noteRecord(Design& design, const std::string& line) {
  const size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos) return;
  if (startsWith(line, pos, "ENDLIB")) design.m_readEndLib = true;
  if (startsWith(line, pos, "SREF") || startsWith(line, pos, "AREF")) ++design.m_readPlacements;
  if (startsWith(line, pos, "STRNAME")) design.m_readStructures.push_back(recordValue(line, pos + 7));
  if (startsWith(line, pos, "SNAME")) design.m_readPlacedStructures.insert(recordValue(line, pos + 5));
}

// Reads up to the next newline (taken, not stored) or the end of the file into line; terminated
// tells which. False when nothing was left to read. A line longer than kMaxLineLength ends the
// run. The line is taken in chunks by istream::getline, which scans the stream's buffer for the
// newline instead of taking one character at a time.
bool readRawLine(std::istream& in, std::string& line, int lineNo, bool& terminated) {
  constexpr std::streamsize kChunk = 16 << 10;
  char chunk[kChunk];
  line.clear();
  terminated = false;
  if (!in.good() || in.rdbuf() == nullptr) return false;
  for (;;) {
    in.getline(chunk, kChunk);
    const std::streamsize taken = in.gcount();
    // The end of the file, or a read error taken as one.
    if (in.eof() || in.bad()) {
      line.append(chunk, (size_t)taken);
      in.clear();
      in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    } else if (!in.fail()) {
      line.append(chunk, (size_t)taken - 1);  // the newline counts in taken
      terminated = true;
    } else {
      line.append(chunk, (size_t)taken);  // the chunk filled up before the line ended
      in.clear();
    }
    if (line.size() > (size_t)kMaxLineLength) throw runError(msg::kLineTooLong, lineNo, kMaxLineLength);
    if (terminated) return true;
    if (in.eof()) return !line.empty();
  }
}

// Counts a line just read: its number, where it and the next line start in the file, and its
// bytes as work done.
void countLine(Design& design, const std::string& line, bool terminated) {
  const long long bytes = (long long)line.size() + (terminated ? 1 : 0);
  ++design.m_readLineNo;
  design.m_readLineStart = design.m_readOffset;
  design.m_readOffset += bytes;
  design.m_work.add(bytes);
}

// Reads the next line of the layout as readRawLine does, and takes note of it: its number, its
// record, and its bytes as work done.
bool readNextLine(std::istream& in, std::string& line, Design& design, bool& terminated) {
  if (!readRawLine(in, line, design.m_readLineNo + 1, terminated)) return false;
  countLine(design, line, terminated);
  noteRecord(design, line);
  return true;
}

// Reads the next line into line. False at end of file: a last line without a terminating
// newline is never examined (though its record is noted).
bool readLine(std::istream& in, std::string& line, Design& design) {
  bool terminated = false;
  return readNextLine(in, line, design, terminated) && terminated;
}

// Reads lines until one starts an element ("BOX" or "BOUNDARY" in it). False at end of file,
// and when that line starts at or after m_readStopOffset: the element is left, unread and its
// line not noted, to the reader of the next part of the file (m_readNextPart says where).
bool searchElement(std::istream& in, Design& design) {
  std::string& line = design.m_readLine;
  bool terminated = false;
  while (readRawLine(in, line, design.m_readLineNo + 1, terminated)) {
    countLine(design, line, terminated);
    const bool startsElement = line.find("BOX") != std::string::npos || line.find("BOUNDARY") != std::string::npos;
    if (startsElement && design.m_readLineStart >= design.m_readStopOffset) {
      design.m_readNextPart = ReadPosition{design.m_readLineStart, design.m_readLineNo - 1};
      return false;
    }
    noteRecord(design, line);
    if (!terminated) return false;
    if (startsElement) return true;
  }
  return false;
}

// Reads lines until one contains key, or alternative if that is not empty (case-sensitive
// substrings). False at end of file.
bool searchLine(std::istream& in, const std::string& key, const std::string& alternative, std::string& line,
                Design& design) {
  while (readLine(in, line, design)) {
    if (line.find(key) != std::string::npos) return true;
    if (!alternative.empty() && line.find(alternative) != std::string::npos) return true;
  }
  return false;
}

// Blanks of either kind, colons and commas separate fields; a carriage return ending a line
// counts as a blank.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ':' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The next field of [pos, end), empty fields skipped.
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

// An optional sign and decimal digits, nothing else.
bool isWholeNumber(const char* pos, const char* end) {
  if (pos != end && (*pos == '-' || *pos == '+')) ++pos;
  return pos != end && std::all_of(pos, end, isDigit);
}

// A coordinate field in nanometres: the whole number scaled exactly, rounded to the nearest
// nanometre (moved tells whether it had to be). A field that is not a whole number, or a
// result beyond the coordinate range, ends the run.
int scaledCoordinate(const char* begin, const char* end, const CoordinateScale& scale, int lineNo, bool& moved) {
  const std::string_view field(begin, end - begin);
  if (!isWholeNumber(begin, end)) throw runError(msg::kCoordinateNotInteger, lineNo, inputExcerpt(field).c_str());
  const long long value = scale.apply(leadingInteger(begin, end), moved);
  if (value < -kMaxCoordinate || value > kMaxCoordinate) {
    throw runError(msg::kCoordinateRange, lineNo, inputExcerpt(field).c_str());
  }
  return (int)value;
}

// The UNITS line's second number, the metres per database unit, as written.
std::string_view metresField(const std::string& line) {
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return {};
  const size_t begin = line.find_first_not_of(" \t", comma + 1);
  if (begin == std::string::npos) return {};
  const size_t end = line.find_first_of(" \t\r", begin);
  return std::string_view(line).substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The names of GDSII and OASIS files, compressed or not.
bool isBinaryLayoutName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  for (const char* suffix : {".gds", ".gds2", ".gdsii", ".oas", ".oasis"}) {
    const size_t length = std::strlen(suffix);
    if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) return true;
  }
  return false;
}

// "1, 8, 31", at most the first 20 layers.
std::string layerList(const std::set<int>& layers) {
  constexpr int kMaxListed = 20;
  std::string list;
  int listed = 0;
  for (const int layer : layers) {
    if (listed == kMaxListed) return list + ", ...";
    list += (listed++ ? ", " : "") + std::to_string(layer);
  }
  return list;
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
  checkLayoutName();
  readASCII();
}

void Design::checkLayoutName() const {
  if (m_libFileName.find(".ascii") != std::string::npos) return;
  if (!isBinaryLayoutName(m_libFileName)) throw RunError(msg::kNotAscii);
  const RunError hint = runError(msg::kBinaryLayoutHint, inputExcerpt(m_libFileName, 200).c_str());
  throw RunError(msg::kNotAscii + std::string(hint.what()));
}

void Design::openLayout(std::ifstream& in) const {
  in.open(m_libFileName);
  const int openError = errno;
  struct stat status;
  if (!in || stat(m_libFileName.c_str(), &status) != 0) {
    throw runError(msg::kCannotOpen, m_libFileName.c_str(), std::strerror(openError));
  }
  if (S_ISDIR(status.st_mode)) throw runError(msg::kCannotOpen, m_libFileName.c_str(), std::strerror(EISDIR));
  m_work.setTotal(S_ISREG(status.st_mode) ? (long long)status.st_size : WorkCounter::kUnknownTotal);
}

void Design::readASCII() {
  std::ifstream in;
  openLayout(in);
  m_readLineNo = 0;
  m_readOffset = 0;
  const CoordinateScale scale = readAsciiHeader(in);
  readElements(in, scale);
  releaseReadingScratch();
  reportReading(in.eof(), (int)m_Metals.size());
}

void Design::readElements(std::istream& in, const CoordinateScale& scale) {
  while (readBlock(in, scale)) {
  }
}

void Design::releaseReadingScratch() {
  std::string().swap(m_readLine);
  std::vector<vLib::vPoint>().swap(m_readPoints);
  std::vector<myBox>().swap(m_readBoxes);
}

std::string Design::topStructure() const {
  for (const std::string& name : m_readStructures) {
    if (!name.empty() && m_readPlacedStructures.count(name) == 0) return name;
  }
  return "top";
}

void Design::reportReading(bool atEndOfFile, int wires) const {
  if (m_readMovedPoints > 0) std::fprintf(m_out, msg::kCoordinatesRounded, m_readMovedPoints, m_unitsMetres);
  if (m_readPlacements > 0) std::fprintf(m_out, msg::kPlacementsNotExpanded, m_readPlacements);
  if (atEndOfFile && !m_readEndLib) std::fprintf(m_out, msg::kNoEndLib, m_readLineNo, wires);
  if (wires > 0) return;
  if (m_readLayers.empty()) std::fprintf(m_out, msg::kNoElements, m_layer);
  else std::fprintf(m_out, msg::kLayerEmpty, m_layer, layerList(m_readLayers).c_str());
}

CoordinateScale Design::readAsciiHeader(std::istream& in) {
  readSearchUntil(in, "HEADER", "");
  readSearchUntil(in, "BGNLIB", "");
  readSearchUntil(in, "LIBNAME", "");
  std::string line;
  if (!searchLine(in, "UNITS", "", line, *this)) {
    throw runError(msg::kNoUnitsLine, m_libFileName.c_str());
  }
  // Kept as written, for result files in the same database units.
  const bool parsed = std::sscanf(line.c_str(), "UNITS: %lf, %lf", &m_unitsUser, &m_unitsMetres) == 2;
  const std::optional<CoordinateScale> scale = CoordinateScale::fromMetresPerUnit(metresField(line));
  if (!parsed || !scale) {
    throw runError(msg::kBadUnitsLine, m_readLineNo, inputExcerpt(line).c_str());
  }
  m_dbScale = scale->factor();
  readSearchUntil(in, "BGNSTR", "");
  readSearchUntil(in, "STRNAME", "");
  return *scale;
}

bool Design::readSearchUntil(std::istream& in, const std::string& key, const std::string& alternative) {
  return searchLine(in, key, alternative, m_readLine, *this);
}

int Design::readLayerNum(std::istream& in, const std::string& key) {
  std::string& line = m_readLine;
  if (!searchLine(in, key, "", line, *this)) return -1;
  const char* pos = line.data();
  const char* end = pos + line.size();
  const char* begin = nullptr;
  const char* fieldEnd = nullptr;
  const bool hasValue = nextField(pos, end, begin, fieldEnd) && nextField(pos, end, begin, fieldEnd);
  const long long value = hasValue && isDigit(*begin) ? leadingInteger(begin, fieldEnd) : -1;
  if (value < 0 || value > INT_MAX) {
    throw runError(msg::kBadLayerLine, m_readLineNo, key.c_str(), inputExcerpt(line).c_str());
  }
  return (int)value;
}

bool Design::readBlock(std::istream& in, const CoordinateScale& scale) {
  if (!searchElement(in, *this)) return false;
  const int layer = readLayerNum(in, "LAYER");
  if (layer == -1) return false;
  m_readLayers.insert(layer);
  // An element of another layer is skipped without looking for its end.
  if (layer != m_layer) return true;
  if (!readSearchUntil(in, "BOXTYPE", "DATATYPE")) return false;

  std::string& line = m_readLine;
  bool terminated = false;
  if (!readNextLine(in, line, *this, terminated)) return false;
  if (line.empty()) {
    std::fprintf(m_out, msg::kStoppedAtEmptyLine, m_readLineNo, m_readFirstWireId + (int)m_Metals.size());
    return false;
  }

  std::vector<vLib::vPoint>& points = m_readPoints;
  points.clear();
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
    bool xMoved = false, yMoved = false;
    const int x = scaledCoordinate(xBegin, xEnd, scale, m_readLineNo, xMoved);
    const int y = scaledCoordinate(yBegin, yEnd, scale, m_readLineNo, yMoved);
    if (xMoved || yMoved) ++m_readMovedPoints;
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
  wire->setWireId(m_readFirstWireId + (int)m_Metals.size());
  std::vector<myBox>& boxes = m_readBoxes;
  boxes.clear();
  if (vLib::PTR::polygon2Rect(points, boxes)) wire->setRealBoxes(boxes);
  if (wire->m_realBoxes.empty()) reportUncutPolygon(m_out, *wire);
  m_Metals.push_back(wire);
  m_metalTree.insert(wire);

  return readSearchUntil(in, "ENDEL", "");
}
