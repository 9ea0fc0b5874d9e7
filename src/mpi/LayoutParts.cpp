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
#include "mpi/WireBytes.h"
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

// The part's wires go along only when every rank keeps every wire; its bounds always do.
void packPart(ByteWriter& out, const Part& part, WiresKept kept) {
  const PartReader& reader = *part.reader;
  out.put(part.messages);
  if (kept == WiresKept::All) {
    out.put<std::uint64_t>(reader.m_Metals.size());
    for (const myShape* wire : reader.m_Metals) packWire(out, *wire);
  }
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const myShape* wire : reader.m_Metals) {
    minX = std::min(minX, wire->x1());
    minY = std::min(minY, wire->y1());
    maxX = std::max(maxX, wire->x2());
    maxY = std::max(maxY, wire->y2());
  }
  out.put(std::vector<std::int32_t>{minX, minY, maxX, maxY});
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

void addWire(Design& design, myShape* wire, int number) {
  wire->setWireId(number);
  design.m_metalTree.insert(wire);
  design.m_Metals.push_back(wire);
}

// Adds one rank's part to design, after the parts of the ranks before it; its messages go to
// the design's output. The part where the reading of the file ended gives the last line read.
void mergePart(Design& design, ByteReader& in, WiresKept kept, bool& atEndOfFile) {
  std::fputs(in.getString().c_str(), design.m_out);
  if (kept == WiresKept::All) {
    for (std::uint64_t k = in.get<std::uint64_t>(); k > 0; --k) {
      addWire(design, unpackWire(in).release(), (int)design.m_Metals.size());
    }
  }
  const std::vector<std::int32_t> bounds = in.getVector<std::int32_t>();
  design.m_minX = std::min(design.m_minX, bounds.at(0));
  design.m_minY = std::min(design.m_minY, bounds.at(1));
  design.m_maxX = std::max(design.m_maxX, bounds.at(2));
  design.m_maxY = std::max(design.m_maxY, bounds.at(3));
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
}

// The reading of one file by all the ranks, step by step. Failures of this rank are kept until
// the ranks next agree, so that every rank makes every exchange.
class PartedReading {
 public:
  PartedReading(Design& design, Ranks& ranks, int memoryLimitMegabytes, WiresKept kept)
      : m_design(design), m_ranks(ranks), m_memoryLimitMegabytes(memoryLimitMegabytes), m_rank(ranks.rank()),
        m_size(ranks.size()), m_kept(kept) {}

  PartOfLayout read() {
    readHeader();
    findStarts();
    if (!m_failure) m_failure = attempt([&] { readOwnPart(); });
    passOnTheTrueReading();
    numberWires();
    m_ranks.agree(m_failure);
    mergeAllParts();
    return m_place;
  }

 private:
  std::optional<RunError> attempt(const std::function<void()>& step) const {
    return failureOf(step, m_rank, m_memoryLimitMegabytes);
  }

  // Every rank reads the header, for the units and where the elements begin.
  void readHeader() {
    m_ranks.agree(attempt([&] {
      m_design.checkLayoutName();
      std::ifstream in;
      m_design.openLayout(in);
      m_design.m_readLineNo = 0;
      m_design.m_readOffset = 0;
      m_scale = m_design.readAsciiHeader(in);
      m_afterHeader = ReadPosition{m_design.m_readOffset, m_design.m_readLineNo};
      m_fileBytes = fileSize(m_design.m_libFileName);
    }));
  }

  // Each rank's starting line in its byte range, and the lines before its own.
  void findStarts() {
    long long myStart = m_afterHeader.offset;
    m_failure = attempt([&] {
      const long long rangeBegin = m_afterHeader.offset + (m_fileBytes - m_afterHeader.offset) / m_size * m_rank;
      if (m_rank > 0) myStart = likelyElementStart(m_design.m_libFileName, rangeBegin, m_fileBytes);
    });
    m_starts = gatherValues(m_ranks, myStart);
    for (int r = 1; r < m_size; ++r) m_starts[r] = std::max(m_starts[r], m_starts[r - 1]);
    long long myNewlines = 0;
    if (!m_failure) {
      m_failure = attempt([&] {
        const long long end = m_rank + 1 < m_size ? m_starts[m_rank + 1] : m_fileBytes;
        myNewlines = countNewlines(m_design.m_libFileName, m_rank == 0 ? 0 : m_starts[m_rank], end);
      });
    }
    const std::vector<long long> newlines = gatherValues(m_ranks, myNewlines);
    for (int r = 0; r < m_rank; ++r) m_linesBefore += newlines[r];
  }

  long long stopOffset() const { return m_rank + 1 < m_size ? m_starts[m_rank + 1] : LLONG_MAX; }

  void readPartFrom(ReadPosition from, int firstWireId) {
    m_part.reset();
    m_part = readPart(m_design, *m_scale, from, stopOffset(), firstWireId);
  }

  // Rank 0 starts where one process starts; the others at their likely element.
  void readOwnPart() {
    readPartFrom(m_rank == 0 ? m_afterHeader : ReadPosition{m_starts[m_rank], (int)m_linesBefore}, 0);
  }

  // The true reading goes from rank to rank: each tells the next the first element it left to it,
  // and the next reads again from there unless that is where it started.
  void passOnTheTrueReading() {
    m_mine = m_rank == 0 && !m_failure;
    Handoff outgoing;
    if (m_mine) outgoing = handoffAfter(*m_part);
    for (int step = 1; step < m_size; ++step) {
      ByteWriter handoff;
      if (m_rank == step - 1) handoff.put(outgoing);
      const Handoff incoming = ByteReader(m_ranks.broadcast(handoff.bytes(), step - 1)).get<Handoff>();
      if (m_rank == step) outgoing = takeOver(incoming);
    }
  }

  Handoff takeOver(const Handoff& incoming) {
    if (m_failure || incoming.ended) return Handoff{};
    // An element that spans this rank's whole range: the next rank's reading begins there too.
    if (m_rank + 1 < m_size && incoming.offset >= m_starts[m_rank + 1]) return incoming;
    m_mine = true;
    if (incoming.offset != m_starts[m_rank]) {
      m_failure = attempt([&] { readPartFrom(ReadPosition{incoming.offset, incoming.linesBefore}, 0); });
    }
    return m_failure ? Handoff{} : handoffAfter(*m_part);
  }

  // The wires of the parts before come first. The reader's messages name wires by number, so a
  // part with messages is read again with its first number.
  void numberWires() {
    m_place.partWires = m_mine && !m_failure ? (int)m_part->reader->m_Metals.size() : 0;
    const std::vector<int> wireCounts = gatherValues(m_ranks, m_place.partWires);
    for (int r = 0; r < m_size; ++r) {
      if (r < m_rank) m_place.firstWire += wireCounts[r];
      m_place.layoutWires += wireCounts[r];
    }
    if (m_mine && !m_failure && m_place.firstWire > 0 && !m_part->messages.empty()) {
      const ReadPosition from = m_part->from;
      const int firstWireId = m_place.firstWire;
      m_failure = attempt([&] { readPartFrom(from, firstWireId); });
    }
  }

  // Every rank's part to every rank, merged in file order (the wires only when every rank keeps
  // all); then the input's error, if the true reading met one, ends the run on all ranks after
  // the messages before it.
  void mergeAllParts() {
    ByteWriter packed;
    packed.put<std::int8_t>(m_mine);
    if (m_mine) packPart(packed, *m_part, m_kept);
    const std::optional<RunError> inputError = m_mine ? m_part->inputError : std::nullopt;
    WireList ownPart;
    if (m_mine && m_kept == WiresKept::OwnPart) ownPart.swap(m_part->reader->m_Metals);
    m_part.reset();
    bool atEndOfFile = false;
    for (const std::vector<char>& bytes : m_ranks.allGather(packed.bytes())) {
      ByteReader in(bytes);
      if (in.get<std::int8_t>() != 0) mergePart(m_design, in, m_kept, atEndOfFile);
    }
    for (std::size_t k = 0; k < ownPart.size(); ++k) addWire(m_design, ownPart[k], m_place.firstWire + (int)k);
    m_ranks.agree(inputError);
    m_design.reportReading(atEndOfFile, m_place.layoutWires);
  }

  Design& m_design;
  Ranks& m_ranks;
  const int m_memoryLimitMegabytes;
  const int m_rank;
  const int m_size;
  const WiresKept m_kept;
  std::optional<CoordinateScale> m_scale;
  ReadPosition m_afterHeader;
  long long m_fileBytes = 0;
  std::vector<long long> m_starts;  // by rank, its starting line
  long long m_linesBefore = 0;      // before this rank's starting line
  std::optional<Part> m_part;       // this rank's part as read so far
  bool m_mine = false;              // whether the part belongs to the true reading
  PartOfLayout m_place;
  std::optional<RunError> m_failure;
};

}  // namespace

PartOfLayout readLayoutInParts(Design& design, Ranks& ranks, int memoryLimitMegabytes, WiresKept kept) {
  return PartedReading(design, ranks, memoryLimitMegabytes, kept).read();
}
