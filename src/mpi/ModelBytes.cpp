/*
 * Sends a component's model between ranks in pieces. The head carries the variables, the
 * objective, and the counts of rows and terms. The receiver uses those counts to reserve room
 * before any row piece arrives. After the head, pieces of rows follow, and each piece is appended
 * in order. So the head must be packed and unpacked before any piece of rows.
 */
#include "mpi/ModelBytes.h"

#include <cstdint>
#include <vector>

void packModelHead(ByteWriter& out, const IlpModel& model) {
  out.put(model.variables);
  out.put(model.objective);
  out.put<std::uint64_t>(model.rows.size());
  out.put<std::uint64_t>((std::uint64_t)model.termCount());
}

IlpModel unpackModelHead(ByteReader& in) {
  IlpModel model;
  model.variables = in.getVector<IlpModel::Variable>();
  model.objective = in.getVector<double>();
  // Reserving the sent row and term counts lets the appended pieces add rows without the model
  // growing again and again.
  model.rows.reserve(in.get<std::uint64_t>());
  model.reserveTerms(in.get<std::uint64_t>());
  return model;
}

// A row is its sense, right-hand side and number of terms, then each term's variable and
// coefficient.
int packModelRows(ByteWriter& out, const IlpModel& model, int firstRow, std::size_t pieceBytes) {
  int row = firstRow;
  // The size is checked before each row, so a piece can run past pieceBytes by one row. For
  // example, with pieceBytes 100 and 90 bytes already written, one more whole row is still packed.
  for (; row < (int)model.rows.size() && out.bytes().size() < pieceBytes; ++row) {
    const IlpModel::TermRange terms = model.termsOf(row);
    out.put<std::int32_t>(model.rows[row].sense() == IlpModel::Sense::AtMost ? 1 : 0);
    out.put<std::int32_t>(model.rows[row].rhs());
    out.put<std::int32_t>(terms.size());
    for (const IlpModel::Term& term : terms) {
      out.put<std::int32_t>(term.variable);
      out.put<std::int32_t>(term.coefficient);
    }
  }
  return row;
}

void unpackModelRows(ByteReader& in, IlpModel& model) {
  std::vector<IlpModel::Term> terms;
  // Rows are read until the piece's bytes end, so a piece must hold only whole rows.
  while (!in.atEnd()) {
    const IlpModel::Sense sense = in.get<std::int32_t>() != 0 ? IlpModel::Sense::AtMost : IlpModel::Sense::AtLeast;
    const int rhs = in.get<std::int32_t>();
    terms.resize((std::size_t)in.get<std::int32_t>());
    for (IlpModel::Term& term : terms) {
      term.variable = in.get<std::int32_t>();
      term.coefficient = in.get<std::int32_t>();
    }
    model.addRow(terms, sense, rhs);
  }
}
