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

// Reads design's layout (its "-inlib" and "-layer") on all ranks: every rank's design ends with
// every wire, rank 0's also prints the reading's messages. Returns the number of wires of this
// rank's part. An input error ends the run on every rank with an AgreedFailure; so does a
// failure of any one rank.
int readLayoutInParts(Design& design, Ranks& ranks, int memoryLimitMegabytes);
