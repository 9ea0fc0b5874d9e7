#include "mpi/LayoutParts.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "mpi/ByteBuffer.h"
#include "mpi/Failures.h"
#include "mpi/Ranks.h"
#include "run/Design.h"

namespace {

// A design that only reads: one rank's part of the file before it is merged.
class PartReader : public Design {
 public:
  void solve() override {}
};

// What the reader prints while it reads a part, kept until the part is known to be the rank's.
class CapturedOutput {
 public:
  CapturedOutput() : m_file(open_memstream(&m_buffer, &m_size)) {
    if (m_file == nullptr) throw std::bad_alloc();
  }
  ~CapturedOutput() {
    std::fclose(m_file);
    std::free(m_buffer);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  FILE* file() const { return m_file; }
  std::string text() {
    std::fflush(m_file);
    return std::string(m_buffer, m_size);
  }

 private:
  char* m_buffer = nullptr;
  std::size_t m_size = 0;
  FILE* m_file;
};

// One part as a rank read it.
struct Part {
  ReadPosition from;
  std::unique_ptr<PartReader> reader;  // its wires and notes
  std::string messages;                // what the reader printed
  std::optional<ReadPosition> next;    // the element left to the next part; none: reading ended here
  bool atEndOfFile = false;
  std::optional<RunError> inputError;  // the error of the input that ended reading
};

Part readPart(const Design& run, const CoordinateScale& scale, ReadPosition from, long long stopOffset, int firstWireId) {
  Part part;
  part.from = from;
  part.reader = std::make_unique<PartReader>();
  PartReader& reader = *part.reader;
  reader.m_libFileName = run.m_libFileName;
  reader.m_layer = run.m_layer;
  reader.m_readOffset = from.offset;
  reader.m_readLineNo = from.linesBefore;
  reader.m_readStopOffset = stopOffset;
  reader.m_readFirstWireId = firstWireId;
  std::ifstream in;
  reader.openLayout(in);
  in.seekg(from.offset);
  CapturedOutput output;
  reader.m_out = output.file();
  try {
    reader.readElements(in, scale);
  } catch (const RunError& error) {
    part.inputError = error;
  }
  reader.m_out = stdout;  // the capture ends here; the reader prints nothing more
  part.messages = output.text();
  part.next = reader.m_readNextPart;
  part.atEndOfFile = in.eof();
  return part;
}

long long fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : 0;
}

// BOUNDARY or BOX as the line's first word.
bool startsWithElementKeyword(const std::string& line) {
  const std::size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos) return false;
  for (const std::string keyword : {"BOUNDARY", "BOX"}) {
    if (line.compare(pos, keyword.size(), keyword) != 0) continue;
    const std::size_t after = pos + keyword.size();
    if (after == line.size() || line[after] == ' ' || line[after] == '\t' || line[after] == '\r') return true;
  }
  return false;
}

// Where a rank reading from offset on likely meets the start of an element: the first line
// after the one the offset falls in that begins with BOUNDARY or BOX right after a line holding
// ENDEL. The file's size when there is none.
long long likelyElementStart(const std::string& path, long long offset, long long size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(offset);
  std::string previous, line;
  if (!std::getline(in, previous)) return size;
  long long next = offset + (long long)previous.size() + 1;
  while (std::getline(in, line)) {
    const long long start = next;
    next += (long long)line.size() + 1;
    if (previous.find("ENDEL") != std::string::npos && startsWithElementKeyword(line)) return start;
    previous.swap(line);
  }
  return size;
}

long long countNewlines(const std::string& path, long long from, long long to) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(from);
  std::vector<char> chunk(1 << 20);
  long long count = 0;
  for (long long left = to - from; left > 0 && in;) {
    in.read(chunk.data(), (std::streamsize)std::min<long long>(left, (long long)chunk.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    count += std::count(chunk.begin(), chunk.begin() + got, '\n');
    left -= got;
  }
  return count;
}

// The element one rank hands the next: where the true reading of the file goes on, or that it
// has ended.
struct Handoff {
  std::int8_t ended = 1;
  long long offset = 0;
  std::int32_t linesBefore = 0;
};

Handoff handoffAfter(const Part& part) {
  if (!part.next) return Handoff{};
  return Handoff{0, part.next->offset, part.next->linesBefore};
}

void packPart(ByteWriter& out, const Part& part) {
  const PartReader& reader = *part.reader;
  out.put(part.messages);
  out.put<std::uint64_t>(reader.m_Metals.size());
  for (const myShape* wire : reader.m_Metals) {
    out.put(std::vector<std::int32_t>{wire->x1(), wire->y1(), wire->x2(), wire->y2()});
    std::vector<std::int32_t> points;
    for (const vLib::vPoint& point : wire->m_vpoints) points.insert(points.end(), {point.x(), point.y()});
    out.put(points);
    std::vector<std::int32_t> boxes;
    for (const myBox* box : wire->m_realBoxes) boxes.insert(boxes.end(), {box->x1(), box->y1(), box->x2(), box->y2()});
    out.put(boxes);
  }
  out.put(reader.m_readMovedPoints);
  out.put<std::int32_t>(reader.m_readPlacements);
  out.put<std::int8_t>(reader.m_readEndLib);
  out.put(std::vector<std::int32_t>(reader.m_readLayers.begin(), reader.m_readLayers.end()));
  out.put<std::uint64_t>(reader.m_readStructures.size());
  for (const std::string& name : reader.m_readStructures) out.put(name);
  out.put<std::uint64_t>(reader.m_readPlacedStructures.size());
  for (const std::string& name : reader.m_readPlacedStructures) out.put(name);
  out.put<std::int32_t>(reader.m_readLineNo);
  out.put<std::int8_t>(part.atEndOfFile);
  out.put<std::int8_t>(!part.next);
}

void addWire(Design& design, ByteReader& in) {
  const std::vector<std::int32_t> box = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> points = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> boxes = in.getVector<std::int32_t>();
  auto wire = std::make_unique<myShape>(box.at(0), box.at(1), box.at(2), box.at(3));
  std::vector<vLib::vPoint> vertices;
  for (std::size_t k = 0; k + 1 < points.size(); k += 2) vertices.emplace_back(points[k], points[k + 1]);
  wire->setPoints(vertices);
  std::vector<myBox> rectangles;
  for (std::size_t k = 0; k + 3 < boxes.size(); k += 4) rectangles.emplace_back(boxes[k], boxes[k + 1], boxes[k + 2], boxes[k + 3]);
  wire->setRealBoxes(rectangles);
  wire->setWireId((int)design.m_Metals.size());
  design.m_minX = std::min(design.m_minX, wire->x1());
  design.m_minY = std::min(design.m_minY, wire->y1());
  design.m_maxX = std::max(design.m_maxX, wire->x2());
  design.m_maxY = std::max(design.m_maxY, wire->y2());
  design.m_metalTree.insert(wire.get());
  design.m_Metals.push_back(wire.release());
}

// Adds one rank's part to design, after the parts of the ranks before it; its messages go to
// the design's output. True when the reading of the file ended in this part.
bool mergePart(Design& design, ByteReader& in, bool& atEndOfFile) {
  std::fputs(in.getString().c_str(), design.m_out);
  const std::uint64_t wires = in.get<std::uint64_t>();
  for (std::uint64_t k = 0; k < wires; ++k) addWire(design, in);
  design.m_readMovedPoints += in.get<long long>();
  design.m_readPlacements += in.get<std::int32_t>();
  design.m_readEndLib = design.m_readEndLib || in.get<std::int8_t>() != 0;
  for (const int layer : in.getVector<std::int32_t>()) design.m_readLayers.insert(layer);
  for (std::uint64_t k = in.get<std::uint64_t>(); k > 0; --k) design.m_readStructures.push_back(in.getString());
  for (std::uint64_t k = in.get<std::uint64_t>(); k > 0; --k) design.m_readPlacedStructures.insert(in.getString());
  const int lastLine = in.get<std::int32_t>();
  atEndOfFile = in.get<std::int8_t>() != 0;
  const bool ended = in.get<std::int8_t>() != 0;
  if (ended) design.m_readLineNo = lastLine;
  return ended;
}

}  // namespace

PartFigures readLayoutInParts(Design& design, Ranks& ranks, int memoryLimitMegabytes) {
  const int rank = ranks.rank(), size = ranks.size();
  auto attempt = [&](const std::function<void()>& step) { return failureOf(step, rank, memoryLimitMegabytes); };

  // The header, which every rank reads for the units, and where the elements begin.
  std::optional<CoordinateScale> scale;
  ReadPosition afterHeader;
  long long fileBytes = 0;
  ranks.agree(attempt([&] {
    design.checkLayoutName();
    std::ifstream in;
    design.openLayout(in);
    design.m_readLineNo = 0;
    design.m_readOffset = 0;
    scale = design.readAsciiHeader(in);
    afterHeader = ReadPosition{design.m_readOffset, design.m_readLineNo};
    fileBytes = fileSize(design.m_libFileName);
  }));

  // Each rank's starting line, and the lines before it.
  long long myStart = afterHeader.offset;
  std::optional<RunError> failure = attempt([&] {
    const long long rangeBegin = afterHeader.offset + (fileBytes - afterHeader.offset) / size * rank;
    if (rank > 0) myStart = likelyElementStart(design.m_libFileName, rangeBegin, fileBytes);
  });
  std::vector<long long> starts = gatherValues(ranks, myStart);
  for (int r = 1; r < size; ++r) starts[r] = std::max(starts[r], starts[r - 1]);
  const long long stopOffset = rank + 1 < size ? starts[rank + 1] : LLONG_MAX;
  long long myNewlines = 0;
  if (!failure) {
    failure = attempt([&] {
      myNewlines = countNewlines(design.m_libFileName, rank == 0 ? 0 : starts[rank], rank + 1 < size ? starts[rank + 1] : fileBytes);
    });
  }
  const std::vector<long long> newlines = gatherValues(ranks, myNewlines);
  long long linesBefore = 0;
  for (int r = 0; r < rank; ++r) linesBefore += newlines[r];

  // Every rank reads its part from its own start; rank 0's start is the true one.
  PartFigures figures;
  std::optional<Part> part;
  if (!failure) {
    const ReadPosition from = rank == 0 ? afterHeader : ReadPosition{starts[rank], (int)linesBefore};
    failure = attempt([&] { part = readPart(design, *scale, from, stopOffset, 0); });
  }

  // The true reading goes from rank to rank: each learns where it begins in its part.
  bool mine = rank == 0 && !failure;
  Handoff outgoing;
  if (mine) outgoing = handoffAfter(*part);
  for (int step = 1; step < size; ++step) {
    ByteWriter handoff;
    if (rank == step - 1) handoff.put(outgoing);
    const Handoff incoming = ByteReader(ranks.broadcast(handoff.bytes(), step - 1)).get<Handoff>();
    if (rank != step) continue;
    if (failure || incoming.ended) {
      outgoing = Handoff{};
    } else if (rank + 1 < size && incoming.offset >= starts[rank + 1]) {
      outgoing = incoming;  // the element spans this rank's whole range
    } else {
      mine = true;
      if (incoming.offset != starts[rank]) {
        part.reset();
        figures.reread = true;
        failure = attempt([&] {
          part = readPart(design, *scale, ReadPosition{incoming.offset, incoming.linesBefore}, stopOffset, 0);
        });
      }
      outgoing = failure ? Handoff{} : handoffAfter(*part);
    }
  }

  // Wire numbers: the wires of the parts before. The reader's messages name wires by number,
  // so a part with messages is read again with its first number.
  figures.wires = mine && !failure ? (int)part->reader->m_Metals.size() : 0;
  const std::vector<int> wireCounts = gatherValues(ranks, figures.wires);
  int firstWireId = 0;
  for (int r = 0; r < rank; ++r) firstWireId += wireCounts[r];
  if (mine && !failure && firstWireId > 0 && !part->messages.empty()) {
    const ReadPosition from = part->from;
    part.reset();
    failure = attempt([&] { part = readPart(design, *scale, from, stopOffset, firstWireId); });
  }
  ranks.agree(failure);

  // Every rank's part to every rank, merged in file order.
  ByteWriter packed;
  packed.put<std::int8_t>(mine);
  if (mine) packPart(packed, *part);
  const std::optional<RunError> inputError = mine ? part->inputError : std::nullopt;
  part.reset();
  bool atEndOfFile = false;
  for (const std::vector<char>& bytes : ranks.allGather(packed.bytes())) {
    ByteReader in(bytes);
    if (in.get<std::int8_t>() != 0) mergePart(design, in, atEndOfFile);
  }
  ranks.agree(inputError);
  design.reportReading(atEndOfFile);
  return figures;
}
