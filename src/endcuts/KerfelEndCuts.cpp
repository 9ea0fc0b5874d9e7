#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>

#include "run/Kerfel.h"
#include "layout/myShape.h"
#include "layout/mySuperShape.h"
#include "geometry/vLibCheck.h"

std::pair<int, int> getNum2Num3(int a, int b, int c, int d) {
  std::array<int, 4> values{a, b, c, d};
  std::sort(values.begin(), values.end());
  return {values[1], values[2]};
}

namespace {

using Span = std::pair<int, int>;

// One rectangle proposed between two outline edges, before the cut of the pair is chosen.
struct Candidate {
  vLib::vBox box;
  bool facing;
};

Span ordered(Span span) {
  if (span.first > span.second) std::swap(span.first, span.second);
  return span;
}

bool strictlyOutside(int value, const Span& span) { return value < span.first || value > span.second; }

// Range across two parallel spans: their common part when they meet (returns true),
// otherwise from the start of the lower span to the end of the upper one.
bool parallelRange(const Span& a, const Span& b, int& lo, int& hi) {
  if (a.first <= b.second && b.first <= a.second) {
    const std::pair<int, int> common = getNum2Num3(a.first, a.second, b.first, b.second);
    lo = common.first;
    hi = common.second;
    return true;
  }
  if (a.first > b.second) {
    lo = b.first;
    hi = a.second;
  } else {
    lo = a.first;
    hi = b.second;
  }
  return false;
}

// Corner rectangle from the far end of each edge to the other edge's line; only when each
// edge's line passes outside the other edge. Leaves the outputs alone otherwise.
void cornerRange(const Span& vertical, int verticalX, const Span& horizontal, int horizontalY, int& xl, int& xh,
                 int& yl, int& yh) {
  if (!strictlyOutside(horizontalY, vertical) || !strictlyOutside(verticalX, horizontal)) return;
  if (horizontal.second < verticalX) {
    xl = horizontal.first;
    xh = verticalX;
  } else {
    xl = verticalX;
    xh = horizontal.second;
  }
  if (vertical.second < horizontalY) {
    yl = vertical.first;
    yh = horizontalY;
  } else {
    yl = horizontalY;
    yh = vertical.second;
  }
}

bool withinCutLimits(int xl, int xh, int yl, int yh, const RunRules& rules) {
  const int w = std::abs(xl - xh);
  const int h = std::abs(yl - yh);
  return w >= rules.minEcWidth && h >= rules.minEcWidth && w <= rules.maxEcWidth && h <= rules.maxEcWidth;
}

// Every free rectangle of acceptable size between a searched edge of a and one of b.
std::vector<Candidate> collectCandidates(Kerfel& kerfel, mySuperShape* a, mySuperShape* b,
                                         Kerfel::FreeSpaceTest isFree) {
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < a->edgeCount(); ++i) {
    const shapeEdge ea = a->edge(i);
    if (ea.getLength() < kerfel.m_rules.minEdgeWidth) continue;
    for (std::size_t j = 0; j < b->edgeCount(); ++j) {
      const shapeEdge eb = b->edge(j);
      if (eb.getLength() < kerfel.m_rules.minEdgeWidth) continue;
      int xl = 0, xh = 0, yl = 0, yh = 0;
      const bool facing = kerfel.findEndCut(&ea, &eb, xl, xh, yl, yh);
      // The size test is the cheaper one; both must pass.
      if (!withinCutLimits(xl, xh, yl, yh, kerfel.m_rules) || !(kerfel.*isFree)(xl, yl, xh, yh)) continue;
      candidates.push_back({vLib::vBox(xl, yl, xh, yh), facing});
    }
  }
  return candidates;
}

// The space an end-cut rectangle needs free: shrunk by one on every side, so boxes that only
// touch its border do not block the cut.
vLib::vBox cutWindow(int xl, int yl, int xh, int yh) { return vLib::vBox(xl + 1, yl + 1, xh - 1, yh - 1); }

bool meet(const Candidate& p, const Candidate& q) { return p.box.overlaps(q.box, true); }
bool overlapWithArea(const Candidate& p, const Candidate& q) { return p.box.overlaps(q.box, false); }

// Groups of meeting candidates, numbered by their lowest member, members ascending.
std::vector<std::vector<int>> meetingGroups(const std::vector<Candidate>& candidates) {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  const int n = (int)candidates.size();
  Graph graph(n);
  for (int p = 0; p < n; ++p) {
    for (int q = p + 1; q < n; ++q) {
      if (meet(candidates[p], candidates[q])) boost::add_edge(p, q, graph);
    }
  }
  std::vector<int> groupOf(n);
  const int groupCount = boost::connected_components(graph, groupOf.data());
  std::vector<std::vector<int>> groups(groupCount);
  for (int i = 0; i < n; ++i) groups[groupOf[i]].push_back(i);
  return groups;
}

// A facing candidate wins over every non-facing one it meets.
void dropNonFacingNeighbours(const std::vector<Candidate>& candidates, std::vector<int>& group) {
  std::vector<bool> dropped(group.size(), false);
  for (std::size_t p = 0; p < group.size(); ++p) {
    for (std::size_t q = p + 1; q < group.size(); ++q) {
      const Candidate& cp = candidates[group[p]];
      const Candidate& cq = candidates[group[q]];
      if (cp.facing == cq.facing || !meet(cp, cq)) continue;
      dropped[cp.facing ? q : p] = true;
    }
  }
  std::vector<int> kept;
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (!dropped[i]) kept.push_back(group[i]);
  }
  group.swap(kept);
}

// Candidate numbers of the cut of a pair; empty when the pair gets no cut.
std::vector<int> chooseCut(const std::vector<Candidate>& candidates) {
  // The common case: a lone candidate is its own group and the cut, with nothing to compare.
  if (candidates.size() == 1) return {0};
  std::vector<int> cut;
  for (std::vector<int>& group : meetingGroups(candidates)) {
    dropNonFacingNeighbours(candidates, group);
    bool someTouchOnly = false;
    bool someOverlap = false;
    for (std::size_t p = 0; p < group.size(); ++p) {
      for (std::size_t q = p + 1; q < group.size(); ++q) {
        const Candidate& cp = candidates[group[p]];
        const Candidate& cq = candidates[group[q]];
        if (overlapWithArea(cp, cq)) {
          someOverlap = true;
        } else if (meet(cp, cq)) {
          someTouchOnly = true;
        }
      }
    }
    // Rectangles that partly overlap and partly abut give no clean cut shape.
    if (someTouchOnly && someOverlap) return {};
    if (someOverlap) {
      const auto smallest = std::min_element(group.begin(), group.end(), [&](int p, int q) {
        return candidates[p].box.getArea() < candidates[q].box.getArea();
      });
      cut.push_back(*smallest);
    } else {
      cut.insert(cut.end(), group.begin(), group.end());
    }
  }
  return cut;
}

}  // namespace

// Every piece lies inside its wire's bounding box, so a piece meets a window exactly when it is
// a piece of a wire that the wire tree finds there: the index gives the same answers.
Kerfel::PieceIndexScope::PieceIndexScope(Kerfel& kerfel) : m_kerfel(kerfel), m_built(!kerfel.m_pieceIndex) {
  if (!m_built) return;
  std::size_t count = 0;
  for (const myShape* wire : kerfel.m_Metals) count += wire->m_myBoxes.size();
  std::vector<vLib::vBox> pieces;
  pieces.reserve(count);
  for (const myShape* wire : kerfel.m_Metals) {
    for (const myBox* piece : wire->m_myBoxes) pieces.push_back(*piece);
  }
  kerfel.m_pieceIndex = std::make_unique<vLib::vBoxGrid>(pieces);
}

Kerfel::PieceIndexScope::~PieceIndexScope() {
  if (m_built) m_kerfel.m_pieceIndex.reset();
}

std::vector<vLib::vBox> Kerfel::endCutBetween(mySuperShape* a, mySuperShape* b, FreeSpaceTest isFree) {
  const std::vector<Candidate> candidates = collectCandidates(*this, a, b, isFree);
  std::vector<vLib::vBox> boxes;
  if (candidates.empty()) return boxes;
  for (int i : chooseCut(candidates)) boxes.push_back(candidates[i].box);
  return boxes;
}

void Kerfel::generateEndCuts_new() {
  if (m_conflictSets.empty()) return;
  const PieceIndexScope pieceIndex(*this);
  const std::size_t components = m_conflictSets.size();
  releaseEndCuts();
  m_endCuts.assign(components, {});
  m_endCutsByPair.assign(components, {});
  int nextUniqueId = 0;

  for (std::size_t c = 0; c < components; ++c) {
    for (const std::pair<int, int>& pair : m_conflictSets[c]) {
      if (pair.first == pair.second) continue;
      const std::vector<vLib::vBox> boxes = endCutBetween(m_DGs[c][pair.first], m_DGs[c][pair.second], &Kerfel::isEndCutOK);
      if (boxes.empty()) continue;

      Endcut* cut = makeEndcut();
      for (const vLib::vBox& box : boxes) cut->addBox(box);
      cut->setUnqId(nextUniqueId++);
      cut->setCompId((int)c);
      cut->setWireId1(pair.first);
      cut->setWireId2(pair.second);
      cut->setLocalId((int)m_endCuts[c].size());
      m_endCuts[c].push_back(cut);
      cut->updateBound();
      m_endCutTree.insert(cut);
    }
    indexEndCutsByPair((int)c);
    // The completion of the set-aside wires reads the outlines after the solve; nothing else does.
    if (!m_bComplete) releaseOutlines(m_DGs[c]);
  }
  genEndCutsRelationships();
}

bool Kerfel::findEndCut(const shapeEdge* a, const shapeEdge* b, int& xl, int& xh, int& yl, int& yh) {
  const Span ordPair1 = ordered(a->getEdgeConnector());
  const Span ordPair2 = ordered(b->getEdgeConnector());
  vCheck(ordPair1.first != ordPair1.second, "Kerfel");
  vCheck(ordPair2.first != ordPair2.second, "Kerfel");
  const int pa = a->getEdgePosition();
  const int pb = b->getEdgePosition();

  if (a->getAlignmentX() == b->getAlignmentX()) {
    // Parallel edges: across the gap between the two lines, along the spans.
    int& gapLo = a->getAlignmentX() ? yl : xl;
    int& gapHi = a->getAlignmentX() ? yh : xh;
    int& spanLo = a->getAlignmentX() ? xl : yl;
    int& spanHi = a->getAlignmentX() ? xh : yh;
    gapLo = std::min(pa, pb);
    gapHi = std::max(pa, pb);
    return parallelRange(ordPair1, ordPair2, spanLo, spanHi);
  }
  if (a->getAlignmentX()) {
    cornerRange(ordPair2, pb, ordPair1, pa, xl, xh, yl, yh);
  } else {
    cornerRange(ordPair1, pa, ordPair2, pb, xl, xh, yl, yh);
  }
  return false;
}

bool Kerfel::isEndCutOK(int xl, int yl, int xh, int yh) {
  const vLib::vBox window = cutWindow(xl, yl, xh, yh);
  if (m_pieceIndex) return !m_pieceIndex->anyTouching(window);
  for (const myShape* wire : m_metalTree.search(&window)) {
    for (const myBox* piece : wire->m_myBoxes) {
      if (piece->overlaps(window, true)) return false;
    }
  }
  return true;
}

bool Kerfel::isFreeOfEveryWire(int xl, int yl, int xh, int yh) {
  if (!isEndCutOK(xl, yl, xh, yh)) return false;
  const vLib::vBox window = cutWindow(xl, yl, xh, yh);
  for (const myShape* wire : m_metalTree.search(&window)) {
    if (!wire->m_myBoxes.empty()) continue;  // its pieces, which cover its boxes, were looked at
    for (const myBox* box : wire->m_realBoxes) {
      if (box->overlaps(window, true)) return false;
    }
  }
  return true;
}

namespace {

std::pair<int, int> nodePair(const Endcut* cut) { return {cut->getWireId1(), cut->getWireId2()}; }

}  // namespace

void Kerfel::indexEndCutsByPair(int component) {
  const std::vector<Endcut*>& cuts = m_endCuts[component];
  std::vector<int>& byPair = m_endCutsByPair[component];
  byPair.resize(cuts.size());
  for (std::size_t l = 0; l < cuts.size(); ++l) byPair[l] = (int)l;
  std::sort(byPair.begin(), byPair.end(), [&cuts](int a, int b) { return nodePair(cuts[a]) < nodePair(cuts[b]); });
}

Endcut* Kerfel::getEndcut(int component, int id1, int id2) {
  if (id1 == id2 || component < 0 || component >= (int)m_endCutsByPair.size()) return nullptr;
  const std::vector<Endcut*>& cuts = m_endCuts[component];
  const std::vector<int>& byPair = m_endCutsByPair[component];
  const std::pair<int, int> wanted(std::min(id1, id2), std::max(id1, id2));
  const auto found = std::lower_bound(byPair.begin(), byPair.end(), wanted,
                                      [&cuts](int l, const std::pair<int, int>& key) { return nodePair(cuts[l]) < key; });
  return found != byPair.end() && nodePair(cuts[*found]) == wanted ? cuts[*found] : nullptr;
}
