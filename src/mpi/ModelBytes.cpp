#include "mpi/ModelBytes.h"

#include <cstdint>
#include <vector>

void packModel(ByteWriter& out, const IlpModel& model) {
  out.put(model.variables);
  out.put(model.objective);
  // Per row its sense, right-hand side and number of terms; then every term, row after row.
  std::vector<std::int32_t> rows, termVariables, coefficients;
  rows.reserve(model.rows.size() * 3);
  termVariables.reserve((std::size_t)model.termCount());
  coefficients.reserve((std::size_t)model.termCount());
  for (int r = 0; r < (int)model.rows.size(); ++r) {
    const IlpModel::TermRange terms = model.termsOf(r);
    rows.insert(rows.end(), {model.rows[r].sense() == IlpModel::Sense::AtMost ? 1 : 0, model.rows[r].rhs(), terms.size()});
    for (const IlpModel::Term& term : terms) {
      termVariables.push_back(term.variable);
      coefficients.push_back(term.coefficient);
    }
  }
  out.put(rows);
  out.put(termVariables);
  out.put(coefficients);
}

IlpModel unpackModel(ByteReader& in) {
  IlpModel model;
  model.variables = in.getVector<IlpModel::Variable>();
  model.objective = in.getVector<double>();
  const std::vector<std::int32_t> rows = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> termVariables = in.getVector<std::int32_t>();
  const std::vector<std::int32_t> coefficients = in.getVector<std::int32_t>();
  model.rows.reserve(rows.size() / 3);
  model.reserveTerms(termVariables.size());
  std::vector<IlpModel::Term> terms;
  std::size_t next = 0;
  for (std::size_t k = 0; k + 2 < rows.size(); k += 3) {
    terms.clear();
    for (std::int32_t t = 0; t < rows[k + 2]; ++t, ++next) terms.push_back({termVariables.at(next), coefficients.at(next)});
    model.addRow(terms, rows[k] ? IlpModel::Sense::AtMost : IlpModel::Sense::AtLeast, rows[k + 1]);
  }
  return model;
}
