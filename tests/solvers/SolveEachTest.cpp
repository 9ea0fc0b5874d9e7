// Solving the components one at a time, each model built for its turn and dropped after, gives
// every component the solution that solving all the models together gives it.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "solvers/Solver.h"
#include "support/IlpTestSupport.h"

namespace {

// The driver's components; what the solver hands back is kept, with how often.
class RecordedComponents : public ComponentModels {
 public:
  explicit RecordedComponents(Kerfel_Orvane13& driver)
      : m_driver(driver), m_solutions(driver.m_DGs.size()), m_taken(driver.m_DGs.size(), 0) {}
  int count() const override { return (int)m_driver.m_DGs.size(); }
  long nodeCount(int component) const override { return (long)m_driver.m_DGs[component].size(); }
  std::size_t variableCount(int component) const override { return m_driver.modelVariableCount(component); }
  IlpModel build(int component) const override { return m_driver.buildIlpModel(component); }
  void take(int component, const IlpModel& model, const Solution& solution) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_EQ(model.variables.size(), m_driver.modelOf(component).variables.size()) << "component " << component;
    m_solutions[component] = solution;
    ++m_taken[component];
  }

  const std::vector<Solution>& solutions() const { return m_solutions; }
  const std::vector<int>& taken() const { return m_taken; }

 private:
  Kerfel_Orvane13& m_driver;
  std::mutex m_mutex;
  std::vector<Solution> m_solutions;
  std::vector<int> m_taken;
};

struct SolveEachCase {
  const char* solver;
  int threads;
};

class SolveEach : public ::testing::TestWithParam<SolveEachCase> {};

// Components of many sizes, so that the fast solver makes several runs of the small ones and,
// with threads, further runs of the annealed ones that are planned from all the models.
TEST_P(SolveEach, GivesEveryComponentTheSolutionOfSolvingAllAtOnce) {
  Kerfel_Orvane13 driver;
  ilptest::ComponentBuilder builder;
  std::mt19937 random(11);
  builder.add(driver, ilptest::ComponentPlan{});  // no node at all
  for (int nodes : {3, 12, 40, 90, 25, 7}) builder.add(driver, ilptest::randomPlan(random, nodes));
  // For the fast solver also one of about 1,000 variables, which its runs leave unproven and which
  // then gets further runs (the exact solver would spend seconds on it).
  if (std::string(GetParam().solver) == "fast") builder.add(driver, ilptest::randomPlan(random, 250));
  std::vector<const IlpModel*> models;
  for (int c = 0; c < (int)driver.m_DGs.size(); ++c) models.push_back(&driver.modelOf(c));

  SolverSettings settings;
  settings.threads = GetParam().threads;
  settings.seed = 5;
  const std::vector<Solution> together = makeSolver(GetParam().solver, settings)->solveAll(models);
  RecordedComponents components(driver);
  makeSolver(GetParam().solver, settings)->solveEach(components);

  for (int c = 0; c < (int)models.size(); ++c) {
    SCOPED_TRACE("component " + std::to_string(c));
    EXPECT_EQ(components.taken()[c], 1);
    EXPECT_EQ(components.solutions()[c].values, together[c].values);
    EXPECT_EQ(components.solutions()[c].header, together[c].header);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveEach,
                         ::testing::Values(SolveEachCase{"fast", 1}, SolveEachCase{"fast", 3},
                                           SolveEachCase{"exact", 2}),
                         [](const ::testing::TestParamInfo<SolveEachCase>& info) {
                           return std::string(info.param.solver) + std::to_string(info.param.threads);
                         });

}  // namespace
