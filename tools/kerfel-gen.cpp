// kerfel-gen: writes a synthetic dense metal layer in the text layout format kerfel reads.
//
// The layout is a stack of standard-cell rows of equal width. Every row is 800 units high and
// holds ten horizontal tracks at pitch 80; each track is a band 40 units high, so neighbouring
// tracks are 40 apart (closer than the 120 same-mask spacing) while tracks two apart are
// exactly 120 apart. Track 0 of every row is a power rail spanning the full row width; the
// next row's rail is the top rail of this one, so rails sit at the bottom and top edge of each
// row. Tracks 1 to 9 are filled left to right with wires of random length, separated by random
// tip-to-tip gaps, about a third of them below 120 so that wire ends face each other across a
// conflicting gap. Some wires are L-shaped (a vertical stub at one end) or T-shaped (a stub in
// the middle) reaching up to the next track; the stub's place on that track is reserved before
// the track is filled, and its wires keep a gap of at least 40 to it. Layer-1 shapes never
// overlap or touch. Now and then a via-like BOX element or a short vertical strip is written
// on layer 2 next to a layer-1 wire (BOX elements are written on layer 2 only).
//
// Every polygon is simple and rectilinear, listed counter-clockwise from its lower-left
// corner with the closing point repeated, without repeated vertices and without three
// consecutive collinear vertices. The output depends only on the options: the random numbers
// come from a self-contained generator, not from the standard library's distributions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kPitch = 80;
constexpr int64_t kWireWidth = 40;
constexpr int kTracksPerRow = 10;  // track 0 is the row's bottom rail
constexpr int64_t kRowHeight = kPitch * kTracksPerRow;
constexpr int64_t kGrid = 10;        // x positions are multiples of this
constexpr int64_t kMinGap = 40;      // smallest gap between two layer-1 shapes on one track
constexpr int64_t kMinWireLength = 80;
constexpr int64_t kMinTeeLength = 200;
constexpr int64_t kReaderCoordinateLimit = 1073741822;
constexpr int64_t kExactFloatLimit = 1 << 24;  // the reader scales coordinates in single precision

// Expected wire length plus gap of the samplers below, used to size rows for a wire count.
constexpr double kMeanWireAndGap = 928.0 + 260.0;

struct Options {
  long long wires = 1000;
  long long rows = 0;  // 0: as many as the wire count needs
  long long width = 20000;
  unsigned long long seed = 1;
  long long scale = 1;
  std::string output;  // empty: standard output
  bool wiresGiven = false;
  bool widthGiven = false;
};

// splitmix64: small, fast and fully defined by its code, so a seed gives the same layout everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint64_t next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int64_t range(int64_t lo, int64_t hi) {
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int64_t>((static_cast<unsigned __int128>(next()) * span) >> 64);
  }
  // Uniform multiple of kGrid in [lo, hi] (both multiples of kGrid).
  int64_t gridRange(int64_t lo, int64_t hi) { return kGrid * range(lo / kGrid, hi / kGrid); }
  bool chance(int percent) { return range(0, 99) < percent; }

 private:
  uint64_t m_state;
};

// Buffered writer with hand-made integer formatting: the output of a million wires is
// about a hundred megabytes.
class Writer {
 public:
  explicit Writer(FILE* file) : m_file(file) { m_buffer.resize(1 << 20); }
  ~Writer() { flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void text(const char* s) {
    const size_t n = std::strlen(s);
    reserve(n);
    std::memcpy(&m_buffer[m_used], s, n);
    m_used += n;
  }
  void number(int64_t v) {
    reserve(24);
    char digits[24];
    int count = 0;
    const bool negative = v < 0;
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      digits[count++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (negative) m_buffer[m_used++] = '-';
    while (count > 0) m_buffer[m_used++] = digits[--count];
  }
  void flush() {
    if (m_used > 0 && std::fwrite(m_buffer.data(), 1, m_used, m_file) != m_used) m_failed = true;
    m_used = 0;
  }
  bool failed() const { return m_failed; }

 private:
  void reserve(size_t n) {
    if (m_used + n > m_buffer.size()) flush();
  }
  FILE* m_file;
  std::vector<char> m_buffer;
  size_t m_used = 0;
  bool m_failed = false;
};

struct Point {
  int64_t x, y;
};

// A stub's place on the track above the wire that owns it.
struct Reservation {
  int64_t x1, x2;
};

class LayoutWriter {
 public:
  LayoutWriter(Writer& out, int64_t scale) : m_out(out), m_scale(scale) {}

  void header() {
    m_out.text("HEADER 5\nBGNLIB\nLIBNAME kerfelgen\nUNITS: 0.001, 1e-09\nBGNSTR\nSTRNAME top\n");
  }
  void footer() { m_out.text("ENDSTR\nENDLIB\n"); }

  void boundary(int layer, const std::vector<Point>& polygon) {
    element("BOUNDARY\n", "DATATYPE: 0\n", layer, polygon);
  }
  void box(int layer, const std::vector<Point>& rect) { element("BOX\n", "BOXTYPE: 0\n", layer, rect); }

 private:
  void element(const char* keyword, const char* typeLine, int layer, const std::vector<Point>& polygon) {
    m_out.text(keyword);
    m_out.text("LAYER: ");
    m_out.number(layer);
    m_out.text("\n");
    m_out.text(typeLine);
    m_out.text("XY:");
    for (const Point& p : polygon) point(p, ",");
    point(polygon.front(), "\n");
    m_out.text("ENDEL\n");
  }
  void point(const Point& p, const char* after) {
    m_out.text(" ");
    m_out.number(p.x * m_scale);
    m_out.text(": ");
    m_out.number(p.y * m_scale);
    m_out.text(after);
  }

  Writer& m_out;
  int64_t m_scale;
};

std::vector<Point> rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Fills the rows of the layout, emitting every shape as soon as it is placed.
class Generator {
 public:
  Generator(const Options& options, LayoutWriter& layout)
      : m_options(options), m_layout(layout), m_random(options.seed) {}

  void run() {
    const long long rowLimit = m_options.rows > 0 ? m_options.rows : -1;
    long long row = 0;
    while (row != rowLimit && !targetReached()) {
      generateRow(row);
      ++row;
    }
    rail(row);  // top rail of the last row
  }

 private:
  // The wire count limits the layout unless only a row count was given.
  bool targetReached() const {
    return (m_options.wiresGiven || m_options.rows == 0) && m_layer1Count >= m_options.wires;
  }

  int64_t trackY(long long row, int track) const { return row * kRowHeight + track * kPitch; }

  void rail(long long row) {
    m_layout.boundary(1, rectangle(0, trackY(row, 0), m_options.width, trackY(row, 0) + kWireWidth));
    ++m_layer1Count;
  }

  void generateRow(long long row) {
    rail(row);
    std::vector<Reservation> reserved, reservedAbove;
    for (int track = 1; track < kTracksPerRow && !targetReached(); ++track) {
      const bool mayJogUp = track + 1 < kTracksPerRow;
      fillTrack(trackY(row, track), reserved, mayJogUp ? &reservedAbove : nullptr);
      reserved.swap(reservedAbove);
      reservedAbove.clear();
    }
  }

  // Tip-to-tip gap: about a third below the 120 spacing, the rest up to 600.
  int64_t sampleGap() {
    return m_random.chance(35) ? m_random.gridRange(kMinGap, 110) : m_random.gridRange(120, 600);
  }

  int64_t sampleLength() {
    const int64_t kind = m_random.range(0, 99);
    const int64_t length = kind < 45   ? m_random.gridRange(kMinWireLength, 400)
                           : kind < 85 ? m_random.gridRange(400, 1600)
                                       : m_random.gridRange(1600, 4000);
    // Stay well below the length at which a wire would count as a power rail.
    const int64_t longest = (m_options.width / 2) / kGrid * kGrid;
    return length < longest ? length : longest;
  }

  // Places wires from left to right, keeping clear of the stubs reserved on this track, and
  // records the stubs of this track's wires in *above (null: no stubs allowed).
  void fillTrack(int64_t y, const std::vector<Reservation>& reserved, std::vector<Reservation>* above) {
    const int64_t xEnd = m_options.width;
    size_t next = 0;  // first reservation not yet passed
    int64_t cursor = m_random.gridRange(0, 200);
    while (!targetReached()) {
      while (next < reserved.size() && reserved[next].x1 - kMinGap < cursor) {
        const int64_t behind = reserved[next].x2 + sampleGap();
        if (behind > cursor) cursor = behind;
        ++next;
      }
      if (cursor + kMinWireLength > xEnd) return;
      int64_t end = cursor + sampleLength();
      if (end > xEnd) end = xEnd;
      if (next < reserved.size() && end + kMinGap > reserved[next].x1) {
        end = reserved[next].x1 - sampleGap();
        if (end - cursor < kMinWireLength) {
          cursor = reserved[next].x2 + sampleGap();
          ++next;
          continue;
        }
      }
      wire(cursor, end, y, above);
      cursor = end + sampleGap();
    }
  }

  void wire(int64_t x1, int64_t x2, int64_t y, std::vector<Reservation>* above) {
    const int64_t y2 = y + kWireWidth;
    const int64_t top = y + kPitch + kWireWidth;  // upper edge of the track above
    const int64_t length = x2 - x1;
    const int64_t kind = m_random.range(0, 99);
    if (above && kind < 6 && length >= kMinTeeLength) {
      const int64_t s = m_random.gridRange(x1 + kWireWidth, x2 - 2 * kWireWidth);
      const int64_t s2 = s + kWireWidth;
      m_layout.boundary(1, {{x1, y}, {x2, y}, {x2, y2}, {s2, y2}, {s2, top}, {s, top}, {s, y2}, {x1, y2}});
      above->push_back({s, s + kWireWidth});
    } else if (above && kind < 12 && length >= 2 * kWireWidth) {
      m_layout.boundary(1, {{x1, y}, {x2, y}, {x2, top}, {x2 - kWireWidth, top}, {x2 - kWireWidth, y2}, {x1, y2}});
      above->push_back({x2 - kWireWidth, x2});
    } else if (above && kind < 18 && length >= 2 * kWireWidth) {
      m_layout.boundary(1, {{x1, y}, {x2, y}, {x2, y2}, {x1 + kWireWidth, y2}, {x1 + kWireWidth, top}, {x1, top}});
      above->push_back({x1, x1 + kWireWidth});
    } else {
      m_layout.boundary(1, rectangle(x1, y, x2, y2));
    }
    ++m_layer1Count;
    upperLayerNeighbour(x1, x2, y);
  }

  // Occasionally a via-like box or a short vertical strip on layer 2 at one end of the wire.
  void upperLayerNeighbour(int64_t x1, int64_t x2, int64_t y) {
    const int64_t kind = m_random.range(0, 99);
    const int64_t x = m_random.chance(50) ? x1 : x2 - kWireWidth;
    if (kind < 4) {
      m_layout.box(2, rectangle(x, y, x + kWireWidth, y + kWireWidth));
    } else if (kind < 7) {
      m_layout.boundary(2, rectangle(x, y, x + kWireWidth, y + m_random.range(1, 3) * kPitch + kWireWidth));
    }
  }

  const Options& m_options;
  LayoutWriter& m_layout;
  Random m_random;
  long long m_layer1Count = 0;
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: kerfel-gen [--wires N] [--rows R] [--width W] [--seed S] [--scale K] [-o FILE]\n"
               "  --wires N  about N layer-1 wires (default 1000; rails count as wires)\n"
               "  --rows R   number of cell rows (default: as many as N wires need)\n"
               "  --width W  row width in layout units (default 20000, or sized so that R rows\n"
               "             hold about N wires when both --rows and --wires are given)\n"
               "  --seed S   random seed (default 1); equal options give equal output\n"
               "  --scale K  multiply every coordinate by K (default 1)\n"
               "  -o FILE    output file (default: standard output)\n");
}

bool parseNumber(const char* text, long long min, long long& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < min) return false;
  value = v;
  return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      usage(stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    long long number = 0;
    if (name == "-o") {
      options.output = value;
    } else if (name == "--wires" && parseNumber(value, 1, number)) {
      options.wires = number;
      options.wiresGiven = true;
    } else if (name == "--rows" && parseNumber(value, 1, number)) {
      options.rows = number;
    } else if (name == "--width" && parseNumber(value, 1000, number)) {
      options.width = number / kGrid * kGrid;
      options.widthGiven = true;
    } else if (name == "--seed" && parseNumber(value, 0, number)) {
      options.seed = static_cast<unsigned long long>(number);
    } else if (name == "--scale" && parseNumber(value, 1, number)) {
      options.scale = number;
    } else {
      return false;
    }
  }
  return true;
}

// With both a row count and a wire count, the rows are made wide enough for the wires.
void sizeRows(Options& options) {
  if (options.widthGiven || options.rows == 0 || !options.wiresGiven) return;
  const double wiresPerRowUnit = (kTracksPerRow - 1) / kMeanWireAndGap;
  const double width = static_cast<double>(options.wires) / static_cast<double>(options.rows) / wiresPerRowUnit;
  options.width = width < 1000 ? 1000 : static_cast<long long>(width) / kGrid * kGrid;
}

// Largest coordinate the layout will hold, estimated before generating it.
double extent(const Options& options) {
  const double rows = options.rows > 0 ? static_cast<double>(options.rows)
                                       : static_cast<double>(options.wires) * kMeanWireAndGap /
                                             ((kTracksPerRow - 1) * static_cast<double>(options.width)) + 2;
  const double height = (rows + 1) * kRowHeight;
  return static_cast<double>(options.scale) * std::max(static_cast<double>(options.width), height);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    usage(stderr);
    return 1;
  }
  sizeRows(options);
  // The reader rejects coordinates beyond its limit; refuse to write such a layout.
  if (extent(options) > static_cast<double>(kReaderCoordinateLimit)) {
    std::fprintf(stderr, "kerfel-gen: coordinates would exceed %lld; use fewer rows or a smaller scale\n",
                 static_cast<long long>(kReaderCoordinateLimit));
    return 1;
  }
  if (extent(options) > static_cast<double>(kExactFloatLimit)) {
    std::fprintf(stderr, "kerfel-gen: note: coordinates above %lld lose precision when read\n",
                 static_cast<long long>(kExactFloatLimit));
  }
  FILE* file = options.output.empty() ? stdout : std::fopen(options.output.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "kerfel-gen: cannot open %s\n", options.output.c_str());
    return 1;
  }
  bool failed;
  {
    Writer out(file);
    LayoutWriter layout(out, options.scale);
    layout.header();
    Generator(options, layout).run();
    layout.footer();
    out.flush();
    failed = out.failed();
  }
  if (file != stdout) failed = std::fclose(file) != 0 || failed;
  if (failed) {
    std::fprintf(stderr, "kerfel-gen: writing the layout failed\n");
    return 1;
  }
  return 0;
}
