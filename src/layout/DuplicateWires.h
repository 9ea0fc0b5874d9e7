#pragma once
// Wires that repeat an earlier wire of the layer exactly: the same vertices in the same order.
// They are kept (a wire's id is its position in the wire list); the run only reports them.
#include <cstdio>
#include <vector>

class myShape;

struct RepeatedWire {
  int wire;      // id of the repeating wire
  int original;  // id of the first wire with the same vertex list
};

// Every repeating wire, in wire order. Wires are grouped by a hash of their vertex lists, so that
// only wires of one group are compared.
std::vector<RepeatedWire> findRepeatedWires(const std::vector<myShape*>& wires);

// A repeat with the corner its warning names: the lower left one of the wire's bounding box.
struct LocatedRepeat {
  RepeatedWire repeat;
  int x;
  int y;
};

// One warning line with the count and the first few repeats; nothing when there is none.
void reportRepeatedWires(std::FILE* out, const std::vector<myShape*>& wires);
// The same line for repeats found already, in wire order.
void reportRepeats(std::FILE* out, const std::vector<LocatedRepeat>& repeats);
