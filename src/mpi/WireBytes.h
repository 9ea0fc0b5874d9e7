#pragma once
// A wire as bytes between the ranks: its bounding box, outline and rectangles.
#include <memory>

#include "layout/myShape.h"
#include "mpi/ByteBuffer.h"

void packWire(ByteWriter& out, const myShape& wire);
// The wire as packed, without its number.
std::unique_ptr<myShape> unpackWire(ByteReader& in);
