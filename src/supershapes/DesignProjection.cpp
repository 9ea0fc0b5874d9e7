// Stitch candidates: every real box of a wire in the decomposition graph is cut into pieces
// where the shadows of its conflicting neighbours leave room for a mask change, and the
// pieces are then related to each other and to the boxes of neighbouring wires.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "run/Design.h"
#include "run/global.h"
#include "geometry/vLibBoxGrid.h"
#include "geometry/vLibCheck.h"

namespace {

// Box lists at least this long (rails with pins, large merged shapes) get a grid when pieces are
// related to their neighbours.
constexpr std::size_t kGridBoxCount = 16;

int clampToInt(int64_t v) { return (int)std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

// The stretch along the box's long axis (horizontal: x) shadowed by `neighbour`: the box clipped
// to the neighbour grown by `margin`. The clip is not checked for emptiness; a reversed result
// is taken as the stretch between its two ends.
std::pair<int, int> shadowOn(const myBox& box, const myBox& neighbour, int margin, bool horizontal) {
  const int64_t m = margin;
  const int64_t boxLo = horizontal ? box.x1() : box.y1(), boxHi = horizontal ? box.x2() : box.y2();
  const int64_t nearLo = horizontal ? neighbour.x1() : neighbour.y1();
  const int64_t nearHi = horizontal ? neighbour.x2() : neighbour.y2();
  const int lo = clampToInt(std::max(boxLo, nearLo - m)), hi = clampToInt(std::min(boxHi, nearHi + m));
  return lo <= hi ? std::make_pair(lo, hi) : std::make_pair(hi, lo);
}

// A stretch along the long axis of the box being cut, with the number of shadows covering it.
struct Segment {
  int start;
  int end;
  int count;
  int mid() const { return (int)(((int64_t)start + end) / 2); }  // truncates toward zero
};

std::pair<int, int> alongAxis(const myBox& b, bool horizontal) {
  return horizontal ? std::make_pair(b.x1(), b.x2()) : std::make_pair(b.y1(), b.y2());
}

// Buffers of the stitch cut, kept from box to box and from wire to wire.
struct StitchScratch {
  std::vector<std::pair<int, int>> shadows;
  std::vector<int> positions;
  std::vector<myBox> pieces;
  std::vector<int> coords;
  std::vector<int> delta;
  std::vector<Segment> segments;
  std::vector<std::size_t> freeEntries;
};

// The stretches between consecutive distinct coordinates (lo, hi and every shadow end), each
// with the number of shadows that cover it entirely, into segments. Empty when all coordinates
// coincide.
void coveredSegments(const std::vector<std::pair<int, int>>& shadows, int lo, int hi, StitchScratch& scratch) {
  std::vector<int>& coords = scratch.coords;
  coords.assign({lo, hi});
  for (const auto& [q1, q2] : shadows) {
    coords.push_back(q1);
    coords.push_back(q2);
  }
  std::sort(coords.begin(), coords.end());
  coords.erase(std::unique(coords.begin(), coords.end()), coords.end());

  // Segment k is [coords[k], coords[k+1]]; a shadow [q1, q2] covers segments idx(q1) .. idx(q2)-1.
  std::vector<int>& delta = scratch.delta;
  delta.assign(coords.size(), 0);
  auto indexOf = [&coords](int c) { return std::lower_bound(coords.begin(), coords.end(), c) - coords.begin(); };
  for (const auto& [q1, q2] : shadows) {
    ++delta[indexOf(q1)];
    --delta[indexOf(q2)];
  }
  std::vector<Segment>& segments = scratch.segments;
  segments.clear();
  int count = 0;
  for (size_t k = 0; k + 1 < coords.size(); ++k) {
    count += delta[k];
    segments.push_back({coords[k], coords[k + 1], count});
  }
}

// Makes the list start and end with an uncovered entry by adding zero-length ones at lo / hi.
void padWithFreeEnds(std::vector<Segment>& segments, int lo, int hi) {
  if (segments.front().count != 0) segments.insert(segments.begin(), {lo, lo, 0});
  if (segments.back().count != 0) segments.push_back({hi, hi, 0});
}

// The deepest strict local minimum of the cover count strictly inside the covered run between
// the free entries a and b; ties keep the first. Returns false when there is none.
bool findValley(const std::vector<Segment>& L, size_t a, size_t b, size_t& valley) {
  if (b - a < 4) return false;
  double best = 0.9;
  for (size_t t = a + 2; t < b - 1; ++t) {
    const int before = L[t - 1].count, here = L[t].count, after = L[t + 1].count;
    if (before <= here || after <= here) continue;
    const double score = std::min(before - here, after - here) + 0.1 * std::abs(after - before);
    if (score > best) {
      best = score;
      valley = t;
    }
  }
  return best > 0.9;
}

// The cuts of [lo, hi] between the stretches of it that neighbours shadow, ascending; positions
// is left alone when lo, hi and the ends of every shadow coincide.
void stitchPositions(const std::vector<std::pair<int, int>>& shadows, std::vector<int>& positions, int lo, int hi,
                     StitchScratch& scratch) {
  coveredSegments(shadows, lo, hi, scratch);
  std::vector<Segment>& L = scratch.segments;
  if (L.empty()) return;
  padWithFreeEnds(L, lo, hi);
  const size_t size = L.size();
  auto count = [&L](size_t i) { return L[i].count; };

  std::vector<size_t>& vzeroids = scratch.freeEntries;
  vzeroids.clear();
  for (size_t k = 0; k < size; ++k)
    if (count(k) == 0) vzeroids.push_back(k);
  const size_t pos1 = vzeroids.front();
  vCheck(0 == pos1, "Design");

  positions.clear();
  // Between consecutive free entries a and b: a cut in the free stretch a itself (never in the
  // first one), and possibly one in the deepest valley of the covered run between a and b.
  for (size_t i = 0; i + 1 < vzeroids.size(); ++i) {
    const size_t a = vzeroids[i], b = vzeroids[i + 1];
    if (i > 0) {
      // A single shadow on each side of a gap next to a box end (0 1 0 1 0): no cut there.
      if (a == 2) {
        if (size > 4 && i == 1 && count(1) == 1 && count(3) == 1 && count(4) == 0) continue;
      } else if (a == size - 3) {
        vCheck(i == vzeroids.size()-2, "Design");
        if (size > 4 && count(a + 1) == 1 && count(a - 1) == 1 && count(a - 2) == 0) continue;
      }
      positions.push_back(L[a].mid());
    }
    size_t valley = 0;
    if (findValley(L, a, b, valley)) positions.push_back(L[valley].mid());
  }
  std::sort(positions.begin(), positions.end());
}

// Cuts every real box of the wire into its pieces (at the stitch positions when mayCut) and gives
// them to the wire. Only neighbours that stay in the decomposition graph cast a shadow.
void cutIntoPieces(myShape* wire, bool mayCut, int spacing, StitchScratch& scratch) {
  std::vector<myBox>& pieces = scratch.pieces;
  std::vector<int>& positions = scratch.positions;
  pieces.clear();
  for (myBox* real : wire->m_realBoxes) {
    const bool horizontal = real->isHor();
    const auto [lo, hi] = alongAxis(*real, horizontal);
    positions.clear();
    if (mayCut) {
      scratch.shadows.clear();
      for (const myBox* neighbour : real->m_conflictBoxes)
        if (neighbour->getNeedInDG()) scratch.shadows.push_back(shadowOn(*real, *neighbour, spacing, horizontal));
      stitchPositions(scratch.shadows, positions, lo, hi, scratch);
    }

    int from = lo;
    positions.push_back(hi);
    for (int to : positions) {
      myBox& piece = horizontal ? pieces.emplace_back(from, real->y1(), to, real->y2())
                                : pieces.emplace_back(real->x1(), from, real->x2(), to);
      piece.m_parentBox = real;
      from = to;
    }
  }
  wire->addPieces(pieces);
  vCheck(wire->m_myBoxes.size() > 0, "Design");
}

}  // namespace

void Design::projection() {
  StitchScratch scratch;
  for (WireList& wires : m_LGs) {
    for (myShape* wire : wires) {
      // A wire whose polygon could not be converted has no real boxes and so gets no pieces; the
      // later stages build super-shapes from pieces only, so it simply takes no part in them.
      if (wire->getNeedInDG() && !wire->m_realBoxes.empty())
        cutIntoPieces(wire, mayCutStitches(wire), m_rules.minDpDist, scratch);
    }
  }
  relation4Myboxes(m_LGs);
}

bool Design::mayCutStitches(const myShape* wire) const {
  return m_bUseStitch && (!wire->getArticulate() || !m_bCutVerForb) && (!wire->getIsVDDGND() || !m_bPreVdd);
}

void Design::StitchGenerateTPL_Points(const myBox* box, const std::vector<myBox*>& projections,
                                      std::vector<int>& positions, int lo, int hi, bool) {
  const bool horizontal = box->isHor();
  std::vector<std::pair<int, int>> shadows;
  shadows.reserve(projections.size());
  for (const myBox* projection : projections) shadows.push_back(alongAxis(*projection, horizontal));
  StitchScratch scratch;
  stitchPositions(shadows, positions, lo, hi, scratch);
}

void Design::relation4Myboxes(std::vector<WireList>& lgs) {
  for (WireList& wires : lgs) relation4Myboxes(wires);
}

void Design::relation4Myboxes(WireList& wires) {
  // Grids of the component's long box lists, shared by all its wires.
  vLib::vBoxGridCache grids(kGridBoxCount);
  // Each pair of conflicting wires with pieces is linked once, from the first of them in the list
  // (its position is its lgId).
  for (myShape* wire : wires) {
    for (myBox* piece : wire->m_myBoxes) {
      piece->setMyShape(wire);
      piece->m_conflictBoxes.clear();
    }
    wire->connectTouchBoxes();
  }
  for (myShape* wire : wires) wire->linkCloseNeighbourBoxes(grids, m_rules.minDpDist, true);
  int next = 0;
  for (myShape* wire : wires)
    for (myBox* piece : wire->m_myBoxes) piece->setLgId(next++);
}

void Design::relation4Myboxes(myShape* wire) {
  vLib::vBoxGridCache grids(kGridBoxCount);
  relation4Myboxes(wire, grids);
}

void Design::relation4Myboxes(myShape* wire, vLib::vBoxGridCache& grids) {
  for (myBox* piece : wire->m_myBoxes) piece->setMyShape(wire);
  wire->connectTouchBoxes();
  wire->connectDPLBoxes(grids, m_rules.minDpDist);
}
