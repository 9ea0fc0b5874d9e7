#include "layout/DuplicateWires.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "layout/myShape.h"
#include "run/messages.h"

namespace {

// Repeats named in the warning; the count covers the rest.
constexpr std::size_t kListedRepeats = 3;

bool pointLess(const vLib::vPoint& a, const vLib::vPoint& b) {
  return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
}

bool verticesLess(const myShape* a, const myShape* b) {
  return std::lexicographical_compare(a->m_vpoints.begin(), a->m_vpoints.end(), b->m_vpoints.begin(),
                                      b->m_vpoints.end(), pointLess);
}

std::string describeRepeat(const RepeatedWire& repeat, const myShape& wire) {
  return "wire " + std::to_string(repeat.wire) + " = wire " + std::to_string(repeat.original) + " at (" +
         std::to_string(wire.x1()) + ", " + std::to_string(wire.y1()) + ")";
}

}  // namespace

std::vector<RepeatedWire> findRepeatedWires(const std::vector<myShape*>& wires) {
  std::vector<int> byVertices(wires.size());
  std::iota(byVertices.begin(), byVertices.end(), 0);
  // Stable, so that the first of equal wires in a run of the sorted order is the earliest.
  std::stable_sort(byVertices.begin(), byVertices.end(),
                   [&wires](int a, int b) { return verticesLess(wires[a], wires[b]); });
  std::vector<RepeatedWire> repeats;
  for (std::size_t k = 1, first = 0; k < byVertices.size(); ++k) {
    const myShape* earlier = wires[byVertices[first]];
    if (earlier->m_vpoints == wires[byVertices[k]]->m_vpoints) {
      repeats.push_back({byVertices[k], byVertices[first]});
    } else {
      first = k;
    }
  }
  std::sort(repeats.begin(), repeats.end(),
            [](const RepeatedWire& a, const RepeatedWire& b) { return a.wire < b.wire; });
  return repeats;
}

void reportRepeatedWires(std::FILE* out, const std::vector<myShape*>& wires) {
  const std::vector<RepeatedWire> repeats = findRepeatedWires(wires);
  if (repeats.empty()) return;
  std::string listed;
  for (std::size_t k = 0; k < repeats.size() && k < kListedRepeats; ++k) {
    listed += (k > 0 ? ", " : "") + describeRepeat(repeats[k], *wires[repeats[k].wire]);
  }
  if (repeats.size() > kListedRepeats) listed += ", ...";
  std::fprintf(out, msg::kRepeatedWires, (int)repeats.size(), listed.c_str());
}
