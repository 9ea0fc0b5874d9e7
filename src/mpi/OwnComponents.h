#pragma once
// A rank that builds and solves only the components given to it. After the components are
// found by region, every rank learns the component of every wire, the components go to the
// ranks by size and position (componentOwners), and each rank keeps the wires of its own components
// followed by the wires of other components within the halo of them (Regions.h). The stages
// then run on the rank's own components; the halo wires only show where the free-space test of
// an end-cut meets another wire, once the simplification of their own rank has told whether
// they keep their pieces.
#include <vector>

#include "mpi/LayoutParts.h"

class Design;
class Ranks;
struct RegionalComponents;

struct OwnComponents {
  int layoutWires = 0;          // of the whole layout
  int layoutComponents = 0;     // of the whole layout, before the simplification
  int layoutSubComponents = 0;  // of the whole layout, after it
  int ownWires = 0;             // the rank's wires [0, ownWires) are of its own components
  std::vector<int> layoutWire;  // per wire the rank keeps, its number in the layout
  std::vector<int> componentOfOwnWire;  // per own wire, the layout's number of its component
  std::vector<int> components;  // the layout's numbers of the rank's own components, ascending
  // Per own component, the number of its first sub-component among the layout's.
  std::vector<int> firstSubComponent;
  std::vector<int> subComponents;  // per own component, how many it falls into
};

// Per component, the rank it goes to, from its number of wires and its position along the
// layout's longer side. A component with at least an equal share of the wires not yet given
// has a rank of its own, the largest first; the others are cut, in the order of their
// position, into runs of about equal wires, one run per rank left, so that the components of a
// rank lie together and few other wires lie within the halo of them.
std::vector<int> componentOwners(const std::vector<std::size_t>& wires, const std::vector<double>& position, int ranks);

// Keeps in run only this rank's wires (see above), numbered from 0 in the order above. run holds
// the wires of this rank's part of the file, placed in the layout as `place` tells, with the
// layout's bounds; regional is what this rank found by region, with the wires it held, which
// show the wires near each rank's components. Each wire goes from the rank that read it
// straight to the ranks that keep it. Collective; a failure on any rank ends it on all.
OwnComponents keepOwnComponents(Design& run, RegionalComponents& regional, const PartOfLayout& place, Ranks& ranks,
                                int memoryLimitMegabytes);

// After the simplification of the rank's own components: every rank tells the others which of
// its wires it set aside and how many sub-components each of its components fell into. The halo
// wires that keep their pieces get one piece per rectangle (pieces cover their wire's
// rectangles exactly, which is all the free-space test of an end-cut sees of them), and own
// learns the layout's numbers of the sub-components. Collective.
void learnNeighbourPieces(Design& run, OwnComponents& own, Ranks& ranks, int memoryLimitMegabytes);
