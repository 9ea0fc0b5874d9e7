#include "layout/DuplicateWires.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "layout/myShape.h"
#include "run/messages.h"

namespace {

// Repeats named in the warning; the count covers the rest.
constexpr std::size_t kListedRepeats = 3;

// A hash of the vertex list: wires with equal lists have equal hashes.
std::uint64_t verticesHash(const myShape& wire) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const vLib::vPoint& p : wire.m_vpoints) {
    for (const int c : {p.x(), p.y()}) hash = (hash ^ (std::uint32_t)c) * 0x100000001b3ull;
  }
  return hash;
}

std::string describeRepeat(const LocatedRepeat& located) {
  return "wire " + std::to_string(located.repeat.wire) + " = wire " + std::to_string(located.repeat.original) +
         " at (" + std::to_string(located.x) + ", " + std::to_string(located.y) + ")";
}

}  // namespace

std::vector<RepeatedWire> findRepeatedWires(const std::vector<myShape*>& wires) {
  // Wires by vertex hash, each hash's in input order; a wire repeats the earliest one of its
  // hash with the same vertex list.
  std::vector<std::pair<std::uint64_t, int>> byHash(wires.size());
  for (int w = 0; w < (int)wires.size(); ++w) byHash[w] = {verticesHash(*wires[w]), w};
  std::sort(byHash.begin(), byHash.end());
  std::vector<RepeatedWire> repeats;
  std::vector<int> originals;  // of the current hash, the first wire of each vertex list
  for (std::size_t k = 0; k < byHash.size(); ++k) {
    if (k == 0 || byHash[k].first != byHash[k - 1].first) originals.clear();
    const int wire = byHash[k].second;
    const auto original = std::find_if(originals.begin(), originals.end(),
                                       [&](int o) { return wires[o]->m_vpoints == wires[wire]->m_vpoints; });
    if (original == originals.end()) {
      originals.push_back(wire);
    } else {
      repeats.push_back({wire, *original});
    }
  }
  std::sort(repeats.begin(), repeats.end(),
            [](const RepeatedWire& a, const RepeatedWire& b) { return a.wire < b.wire; });
  return repeats;
}

void reportRepeatedWires(std::FILE* out, const std::vector<myShape*>& wires) {
  std::vector<LocatedRepeat> located;
  for (const RepeatedWire& repeat : findRepeatedWires(wires)) {
    located.push_back({repeat, wires[(std::size_t)repeat.wire]->x1(), wires[(std::size_t)repeat.wire]->y1()});
  }
  reportRepeats(out, located);
}

void reportRepeats(std::FILE* out, const std::vector<LocatedRepeat>& repeats) {
  if (repeats.empty()) return;
  std::string listed;
  for (std::size_t k = 0; k < repeats.size() && k < kListedRepeats; ++k) {
    listed += (k > 0 ? ", " : "") + describeRepeat(repeats[k]);
  }
  if (repeats.size() > kListedRepeats) listed += ", ...";
  std::fprintf(out, msg::kRepeatedWires, (int)repeats.size(), listed.c_str());
}
