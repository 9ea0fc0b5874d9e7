#pragma once
// The result files of a run whose ranks hold only their own components: each rank renders what
// the decomposed layout and the report write of its components and of its own wires without a
// super-shape, and rank 0 puts the records of all ranks in the layout's order and writes the
// files from them alone, as one process writes them from its graphs.
#include <array>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"

struct GatheredResults {
  struct Component {
    ComponentSummary summary;
    std::string reportEntry;
    std::array<std::string, 3> layout;  // its text in each part of the decomposed layout
  };
  std::vector<Component> components;  // by the layout's number
  std::string setAsideWires;          // the text of the wires without a super-shape, in the layout's order
  int setAsideWireCount = 0;
};

// The records of run's components, the k-th numbered componentNumber[k] in the layout, and of
// its wires [0, ownWires), the w-th numbered layoutWire[w].
std::vector<char> packResultRecords(const Kerfel_Orvane13& run, const std::vector<int>& componentNumber,
                                    const std::vector<int>& layoutWire, int ownWires);

// The records every rank packed, for a layout of the given number of components; each rank's
// bytes are dropped once read.
GatheredResults unpackResultRecords(std::vector<std::vector<char>> byRank, int components);
