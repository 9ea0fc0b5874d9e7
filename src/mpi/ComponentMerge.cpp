/*
 * Joins the components each rank found into the layout's components. Local components that hold a
 * common wire are joined, and the groups that result are labelled. The groups are then renumbered
 * in ascending order of their lowest wire, so the numbers do not depend on how the wires were
 * spread over the ranks.
 */
#include "mpi/ComponentMerge.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "geometry/vLibComponents.h"

MergedComponents mergeComponents(const std::vector<LocalComponent>& locals) {
  vLib::vComponents joined(locals.size());
  std::unordered_map<int, std::size_t> firstHolder;  // shared wire -> first local component with it
  for (std::size_t c = 0; c < locals.size(); ++c) {
    for (const int wire : locals[c].sharedWires) {
      const auto [at, isNew] = firstHolder.emplace(wire, c);
      // Each later holder of a wire is joined to the first holder, so three holders of one wire
      // end up in one group after two joins.
      if (!isNew) joined.join(at->second, c);
    }
  }
  std::vector<int> group;
  MergedComponents merged;
  merged.count = joined.label(group);
  std::vector<int> lowest(merged.count, 0);
  std::vector<bool> seen(merged.count, false);
  for (std::size_t c = 0; c < locals.size(); ++c) {
    const int g = group[c];
    // The seen flag makes the first member set the group's lowest wire, since the vector starts at
    // 0 and would otherwise hide any larger wire numbers.
    if (!seen[g] || locals[c].lowestWire < lowest[g]) lowest[g] = locals[c].lowestWire;
    seen[g] = true;
  }
  std::vector<int> order(merged.count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return lowest[a] < lowest[b]; });
  std::vector<int> numberOfGroup(merged.count);
  for (int n = 0; n < merged.count; ++n) numberOfGroup[order[n]] = n;
  merged.numbers.resize(locals.size());
  for (std::size_t c = 0; c < locals.size(); ++c) merged.numbers[c] = numberOfGroup[group[c]];
  return merged;
}
