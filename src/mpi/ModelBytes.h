#pragma once
// A component's model as bytes between the ranks, in pieces: first its variables and objective,
// then its rows a run at a time, so that neither side holds more than one piece beside the model.
#include <cstddef>

#include "model/IlpModel.h"
#include "mpi/ByteBuffer.h"

void packModelHead(ByteWriter& out, const IlpModel& model);
IlpModel unpackModelHead(ByteReader& in);

// Packs the rows from firstRow on until the piece holds at least pieceBytes or the rows end;
// returns the row after the last one packed.
int packModelRows(ByteWriter& out, const IlpModel& model, int firstRow, std::size_t pieceBytes);
// Appends every row of a piece to the model.
void unpackModelRows(ByteReader& in, IlpModel& model);
