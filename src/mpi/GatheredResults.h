#pragma once
// The result files of a run whose ranks hold only their own components: each rank renders what
// the decomposed layout, the report, the marker database and the picture write of its components
// and of its own wires without a super-shape, and rank 0 puts the records of all ranks in the layout's order
// and writes the files from them alone, as one process writes them from its graphs.
#include <array>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"

// The files whose texts the records carry (the summaries always come: standard output shows them).
struct RecordedFiles {
  bool layout = false;    // "-outlib"
  bool report = false;    // "-report"
  bool findings = false;  // "-rdb"
  bool picture = false;   // "-svg", when it is drawn
};

struct GatheredResults {
  struct Component {
    ComponentSummary summary;
    std::string reportEntry;
    std::array<std::string, 3> layout;    // its text in each part of the decomposed layout
    std::array<std::string, 3> findings;  // its items in each part of the marker database
    std::array<std::string, 3> picture;   // what the picture draws of it in each part
  };
  std::vector<Component> components;  // by the layout's number
  // Of the wires without a super-shape, in the layout's order: their text in the decomposed
  // layout, their items in the marker database and what the picture draws of them.
  std::string setAsideWires;
  std::string setAsideFindings;
  std::string setAsidePicture;
  int setAsideWireCount = 0;
};

// The records of run's components, the k-th numbered componentNumber[k] in the layout, and of
// its wires [0, ownWires), the w-th numbered layoutWire[w], with the texts of the files given
// (the others' texts are left empty).
std::vector<char> packResultRecords(const Kerfel_Orvane13& run, const RecordedFiles& files,
                                    const std::vector<int>& componentNumber, const std::vector<int>& layoutWire,
                                    int ownWires);

// The records every rank packed, for a layout of the given number of components; each rank's
// bytes are dropped once read.
GatheredResults unpackResultRecords(std::vector<std::vector<char>> byRank, int components);
