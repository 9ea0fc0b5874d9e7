/*
 * Round-trips an IlpModel through the byte packing used to send a model. packModelHead's bytes are
 * unpacked into a model with no rows yet. packModelRows then packs rows from a starting index into
 * pieces of at most a given byte count and returns the next row to send, and unpackModelRows
 * appends them.
 */
#include "mpi/ModelBytes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

IlpModel sampleModel() {
  IlpModel model;
  const int x0 = model.addVariable(IlpModel::Kind::Node, 0);
  const int x1 = model.addVariable(IlpModel::Kind::Node, 1);
  const int c = model.addVariable(IlpModel::Kind::Conflict, 0, 1, 1.0);
  // An end-cut with second index -1, a negative cost and placedInAdvance set.
  const int e = model.addVariable(IlpModel::Kind::Cut, 0, -1, -0.3, true);
  model.addRow({{x0, 1}, {x1, 1}, {c, -1}}, IlpModel::Sense::AtMost, 1);
  model.addRow({{x0, 1}, {x1, 1}, {c, 1}}, IlpModel::Sense::AtLeast, 1);
  model.addRow({{e, 300}, {x0, -200}}, IlpModel::Sense::AtMost, 7);  // coefficients beyond a byte
  model.addRow({{e, 1}}, IlpModel::Sense::AtLeast, 1);
  return model;
}

std::string lpText(const IlpModel& model) {
  std::ostringstream text;
  model.writeLp(text);
  return text.str();
}

// The rows go in pieces of any size, down to one row each, and arrive as they were.
TEST(ModelBytes, ModelArrivesWholeWhateverThePieceSize) {
  const IlpModel model = sampleModel();
  // A 1-byte limit still lets one row through per piece, and 1 MiB holds all four rows in one
  // piece.
  for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{40}, std::size_t{1} << 20}) {
    ByteWriter head;
    packModelHead(head, model);
    ByteReader headIn(head.bytes());
    IlpModel received = unpackModelHead(headIn);
    EXPECT_TRUE(headIn.atEnd());
    int pieces = 0;
    // pieces counts the passes; the loop ends once next reaches the model's row count.
    for (int next = 0; next < (int)model.rows.size(); ++pieces) {
      ByteWriter piece;
      next = packModelRows(piece, model, next, pieceBytes);
      ByteReader in(piece.bytes());
      unpackModelRows(in, received);
      EXPECT_EQ((int)received.rows.size(), next);
    }
    EXPECT_EQ(lpText(received), lpText(model)) << pieceBytes;
    if (pieceBytes == 1) {
      EXPECT_EQ(pieces, (int)model.rows.size());
    }
    if (pieceBytes == std::size_t{1} << 20) {
      EXPECT_EQ(pieces, 1);
    }
  }
}

}  // namespace
