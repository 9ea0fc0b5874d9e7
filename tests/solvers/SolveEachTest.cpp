// Solving the components one at a time, each model built for its turn and dropped after, gives
// every component the solution that solving all the models together gives it; so does solving a
// share of them, which builds only the shared models.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solvers/Solver.h"
#include "support/IlpTestSupport.h"

namespace {

// The driver's components, of which those in share are this process's (all by default); what
// the solver hands back is kept, with how often, and the models of the others it had built are
// counted. Another process's component is built as a stand-in of its size.
class RecordedComponents : public ComponentModels {
 public:
  explicit RecordedComponents(Kerfel_Orvane13& driver, std::vector<bool> share = {})
      : m_driver(driver),
        m_share(share.empty() ? std::vector<bool>(driver.m_DGs.size(), true) : std::move(share)),
        m_solutions(driver.m_DGs.size()),
        m_taken(driver.m_DGs.size(), 0) {}
  int count() const override { return (int)m_driver.m_DGs.size(); }
  long nodeCount(int component) const override { return (long)m_driver.m_DGs[component].size(); }
  std::size_t variableCount(int component) const override { return m_driver.modelVariableCount(component); }
  bool isShared(int component) const override { return m_share[component]; }
  IlpModel build(int component) const override {
    if (isShared(component)) return m_driver.buildIlpModel(component);
    ++m_othersBuilt;
    IlpModel standIn;
    standIn.variables.assign(variableCount(component), IlpModel::Variable{0, -1, IlpModel::Kind::Conflict, false});
    for (long k = 0; k < nodeCount(component); ++k) standIn.variables[k].kind = IlpModel::Kind::Node;
    return standIn;
  }
  void take(int component, const IlpModel& model, const Solution& solution) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_EQ(model.variables.size(), m_driver.modelOf(component).variables.size()) << "component " << component;
    m_solutions[component] = solution;
    ++m_taken[component];
  }

  const std::vector<Solution>& solutions() const { return m_solutions; }
  const std::vector<int>& taken() const { return m_taken; }
  int othersBuilt() const { return m_othersBuilt; }

 private:
  Kerfel_Orvane13& m_driver;
  std::vector<bool> m_share;
  std::mutex m_mutex;
  std::vector<Solution> m_solutions;
  std::vector<int> m_taken;
  mutable std::atomic<int> m_othersBuilt{0};
};

struct SolveEachCase {
  const char* solver;
  int threads;
};

class SolveEach : public ::testing::TestWithParam<SolveEachCase> {
 protected:
  // Components of many sizes, so that the fast solver makes several runs of the small ones and,
  // with threads, further runs of the annealed ones that are planned from all the models.
  void SetUp() override {
    ilptest::ComponentBuilder builder;
    std::mt19937 random(11);
    builder.add(m_driver, ilptest::ComponentPlan{});  // no node at all
    for (int nodes : {3, 12, 40, 90, 25, 7}) builder.add(m_driver, ilptest::randomPlan(random, nodes));
    // For the fast solver also one of about 1,000 variables, which its runs leave unproven and
    // which then gets further runs (the exact solver would spend seconds on it).
    if (std::string(GetParam().solver) == "fast") builder.add(m_driver, ilptest::randomPlan(random, 250));
    for (int c = 0; c < (int)m_driver.m_DGs.size(); ++c) m_models.push_back(&m_driver.modelOf(c));
    m_settings.threads = GetParam().threads;
    m_settings.seed = 5;
  }

  Kerfel_Orvane13 m_driver;
  std::vector<const IlpModel*> m_models;
  SolverSettings m_settings;
};

TEST_P(SolveEach, GivesEveryComponentTheSolutionOfSolvingAllAtOnce) {
  Kerfel_Orvane13& driver = m_driver;
  const std::vector<const IlpModel*>& models = m_models;
  const SolverSettings& settings = m_settings;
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

// A process's share, the others' components known by their sizes alone: every shared component
// gets the solution that solving all the models together gives it, and no other is built or
// solved; with a time limit the models are searched together, the others' as stand-ins.
TEST_P(SolveEach, GivesASharedComponentTheSolutionOfSolvingAllAtOnce) {
  std::vector<bool> share;
  for (int c = 0; c < (int)m_models.size(); ++c) share.push_back(c % 2 == 1);
  const std::vector<Solution> together = makeSolver(GetParam().solver, m_settings)->solveAll(m_models);
  for (const double timeLimit : {0.0, 0.5}) {
    SCOPED_TRACE("time limit " + std::to_string(timeLimit));
    SolverSettings settings = m_settings;
    settings.timeLimit = timeLimit;
    RecordedComponents components(m_driver, share);
    makeSolver(GetParam().solver, settings)->solveEach(components);
    if (timeLimit == 0.0) {
      EXPECT_EQ(components.othersBuilt(), 0);
    }
    for (int c = 0; c < (int)m_models.size(); ++c) {
      SCOPED_TRACE("component " + std::to_string(c));
      EXPECT_EQ(components.taken()[c], share[c] ? 1 : 0);
      // Within a limit the search goes on until the limit, another search than solveAll's.
      if (!share[c] || timeLimit > 0) continue;
      EXPECT_EQ(components.solutions()[c].values, together[c].values);
      EXPECT_EQ(components.solutions()[c].header, together[c].header);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveEach,
                         ::testing::Values(SolveEachCase{"fast", 1}, SolveEachCase{"fast", 3},
                                           SolveEachCase{"exact", 2}),
                         [](const ::testing::TestParamInfo<SolveEachCase>& info) {
                           return std::string(info.param.solver) + std::to_string(info.param.threads);
                         });

}  // namespace
