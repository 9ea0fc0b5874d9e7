#pragma once
// A component's model as bytes between the ranks: its variables, objective and rows.
#include "model/IlpModel.h"
#include "mpi/ByteBuffer.h"

void packModel(ByteWriter& out, const IlpModel& model);
IlpModel unpackModel(ByteReader& in);
