/*
 * Lets a solver that plans over all the layout's components see real models only for this rank's
 * own components. gatherModelSizes exchanges every rank's model sizes, and the constructor maps
 * layout numbers to own numbers. build makes a real model for an own component and a size-only
 * placeholder for any other, and take passes a solution back to the own component it belongs to.
 */
#include "mpi/LayoutComponentModels.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/Ranks.h"

namespace {

// A stand-in for another rank's model, of its size: what a solver's plan reads of it.
IlpModel placeholderModel(const ModelSize& size) {
  IlpModel model;
  // Every variable starts as a conflict variable, and the first nodes are then marked as nodes.
  // The placeholder thus has the right variable count and node count and nothing else.
  model.variables.assign(size.variables, IlpModel::Variable{0, -1, IlpModel::Kind::Conflict, false});
  for (long k = 0; k < size.nodes; ++k) model.variables[(std::size_t)k].kind = IlpModel::Kind::Node;
  return model;
}

}  // namespace

std::vector<ModelSize> gatherModelSizes(const std::vector<int>& layoutNumber, const std::vector<ModelSize>& ownSizes,
                                        int layoutComponents, Ranks& ranks) {
  // Per own component: its number in the layout, its nodes and variables.
  std::vector<std::int64_t> mine;
  for (std::size_t k = 0; k < ownSizes.size(); ++k) {
    mine.insert(mine.end(), {(std::int64_t)layoutNumber.at(k), (std::int64_t)ownSizes[k].nodes,
                             (std::int64_t)ownSizes[k].variables});
  }
  ByteWriter out;
  out.put(mine);
  std::vector<ModelSize> sizes((std::size_t)layoutComponents);
  const std::vector<std::vector<char>> byRank = ranks.allGather(out.bytes());
  for (int rank = 0; rank < (int)byRank.size(); ++rank) {
    const std::vector<std::int64_t> theirs = ByteReader(byRank[(std::size_t)rank]).getVector<std::int64_t>();
    // Each rank's vector is a flat list of triples: layout number, nodes, variables. For example,
    // {4, 10, 30} from rank 2 sets sizes[4] to 10 nodes and 30 variables, held by rank 2.
    for (std::size_t k = 0; k + 2 < theirs.size(); k += 3) {
      sizes.at((std::size_t)theirs[k]) = ModelSize{(long)theirs[k + 1], (std::size_t)theirs[k + 2], rank};
    }
  }
  return sizes;
}

LayoutComponentModels::LayoutComponentModels(ComponentModels& own, const std::vector<int>& layoutNumber,
                                             std::vector<ModelSize> sizes)
    : m_own(own), m_sizes(std::move(sizes)), m_ownNumber(m_sizes.size(), -1) {
  // Entries stay -1 for components that other ranks hold, and at() rejects a layout number that is
  // out of range.
  for (std::size_t k = 0; k < layoutNumber.size(); ++k) m_ownNumber.at((std::size_t)layoutNumber[k]) = (int)k;
}

bool LayoutComponentModels::isShared(int component) const {
  return holds(component) && std::find(m_leftOut.begin(), m_leftOut.end(), component) == m_leftOut.end();
}

void LayoutComponentModels::leaveOut(int component) { m_leftOut.push_back(component); }

IlpModel LayoutComponentModels::build(int component) const {
  if (!holds(component)) return placeholderModel(m_sizes.at((std::size_t)component));
  return m_own.build(ownNumber(component));
}

void LayoutComponentModels::take(int component, const IlpModel& model, const Solution& solution) {
  m_own.take(ownNumber(component), model, solution);
}
