#pragma once
// The components of the whole layout from those each rank found among the wires it holds.
// A wire that several ranks hold ties their components together; a component without such a
// wire lies on one rank alone.
#include <vector>

// One component as a rank found it among the wires it holds.
struct LocalComponent {
  int lowestWire = 0;            // its lowest wire number
  std::vector<int> sharedWires;  // its wires that other ranks hold too
};

struct MergedComponents {
  int count = 0;
  // Per local component, the layout's component it is part of: numbered in the order of their
  // lowest wire, as one process numbers them.
  std::vector<int> numbers;
};

MergedComponents mergeComponents(const std::vector<LocalComponent>& locals);
