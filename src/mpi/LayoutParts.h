#pragma once
// Reading the layout on every rank of a run at once, each rank a part of the file, with the
// same wires, messages and reader notes as one process reading it from start to end.
//
// Every rank reads the file's header itself. The rest is cut into equal byte ranges; each rank
// starts at the first line of its range that likely starts an element (BOUNDARY or BOX right
// after an ENDEL line) and reads until an element starts at the next rank's starting line or
// later. Rank 0's part starts where one process would start, so its reading is right; each
// rank hands the next the first element it left to it. A rank whose own start is that element
// has read right too; any other rank reads again from the element it was handed. Wires get
// their numbers, and messages their line numbers, as one process gives them.
class Design;
class Ranks;

// Which wires each rank's design ends with: every wire of the layout, or those of its own part.
enum class WiresKept { All, OwnPart };

// Where this rank's part lies among the layout's wires.
struct PartOfLayout {
  int firstWire = 0;    // the number of the part's first wire
  int partWires = 0;    // the wires of the part
  int layoutWires = 0;  // the wires of the layout
};

// Reads design's layout (its "-inlib" and "-layer") on all ranks: every rank's design ends with
// the wires kept, numbered as in the layout, and with the layout's bounds; rank 0's also prints
// the reading's messages. An input error ends the run on every rank with an AgreedFailure; so
// does a failure of any one rank.
PartOfLayout readLayoutInParts(Design& design, Ranks& ranks, int memoryLimitMegabytes, WiresKept kept);
