#pragma once
// The components of conflicting wires found by region: the ranks agree on the layout's bounds
// and on one region per rank (see Regions.h), each rank sends every wire of its part of the file
// to the ranks that hold it, relates the wires it holds and finds their components, and rank 0
// merges the components over the wires several ranks hold.
#include <memory>
#include <utility>
#include <vector>

#include "run/Design.h"

class Ranks;

struct RegionalComponents {
  int wiresHeld = 0;       // the wires of this rank's region and halo
  int componentsHeld = 0;  // the layout's (initial) components with a wire among them
  int components = 0;      // the layout's components
  // (wire number, component) of every wire held, by ascending wire number.
  std::vector<std::pair<int, int>> componentOfWire;
  // When asked for: the wires held, by ascending wire number, each with its number as its id,
  // in the design's wire tree.
  std::unique_ptr<Design> held;
};

// part: the wires of this rank's part of the file, the layout's wires firstWire onwards; run
// gives the rules. A failure on any rank ends the call on every rank with an AgreedFailure.
RegionalComponents findComponentsByRegion(const Design& run, const WireList& part, int firstWire, Ranks& ranks,
                                          int memoryLimitMegabytes, bool keepHeldWires);
