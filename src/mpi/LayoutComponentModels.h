#pragma once
// A rank's own components among the whole layout's, for a solver that plans its search for all
// the layout's components and solves this rank's share: each own component's model is built when
// its turn comes, as one process builds it, and dropped once solved; the other ranks' components
// are only the sizes of their models.
#include <cstddef>
#include <vector>

#include "solvers/Solver.h"

class Ranks;

// The size of a component's model, all that the plan of a search reads of it.
struct ModelSize {
  long nodes = 0;
  std::size_t variables = 0;
  int holder = -1;  // the rank that holds the component
};

// The sizes of the models of all the layout's components, by their number in the layout, from
// the sizes each rank gives of its own (ownSizes[k] of the component numbered layoutNumber[k]),
// with the rank that gave each.
// Collective.
std::vector<ModelSize> gatherModelSizes(const std::vector<int>& layoutNumber, const std::vector<ModelSize>& ownSizes,
                                        int layoutComponents, Ranks& ranks);

class LayoutComponentModels : public ComponentModels {
 public:
  // own: this rank's components, numbered from 0; layoutNumber: per own component, its number
  // in the layout; sizes: per component of the layout, its model's size.
  LayoutComponentModels(ComponentModels& own, const std::vector<int>& layoutNumber, std::vector<ModelSize> sizes);

  int count() const override { return (int)m_sizes.size(); }
  long nodeCount(int component) const override { return m_sizes.at((std::size_t)component).nodes; }
  std::size_t variableCount(int component) const override { return m_sizes.at((std::size_t)component).variables; }
  bool isShared(int component) const override;
  // Whether the component is one of this rank's own.
  bool holds(int component) const { return ownNumber(component) >= 0; }
  int holderOf(int component) const { return m_sizes.at((std::size_t)component).holder; }
  // The component is solved apart from the solver that plans for all (by all ranks together):
  // its plan still counts it, but it is no rank's share.
  void leaveOut(int component);
  IlpModel build(int component) const override;
  void take(int component, const IlpModel& model, const Solution& solution) override;

 private:
  int ownNumber(int component) const { return m_ownNumber.at((std::size_t)component); }

  ComponentModels& m_own;
  std::vector<ModelSize> m_sizes;
  std::vector<int> m_ownNumber;  // per component of the layout, its number among own ones; -1: another rank's
  std::vector<int> m_leftOut;
};
