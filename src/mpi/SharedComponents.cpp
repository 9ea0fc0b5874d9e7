#include "mpi/SharedComponents.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/Failures.h"
#include "mpi/ModelBytes.h"
#include "mpi/Ranks.h"
#include "solvers/FastSolver.h"
#include "solvers/IlpSearch.h"

namespace {

// A component's model below this many variables is annealed in well under a second, about what
// the exchanges of a shared run cost: it stays on its rank.
constexpr std::size_t kSharedVariables = 20000;

// A step of this rank alone; every rank then agrees on whether all got through.
void step(Ranks& ranks, int memoryLimitMegabytes, const std::function<void()>& work) {
  ranks.agree(failureOf(work, ranks.rank(), memoryLimitMegabytes));
}

// The rank that holds the component.
int holderOf(const LayoutComponentModels& layout, int component, Ranks& ranks) {
  const std::vector<int> holds = gatherValues(ranks, layout.holds(component) ? 1 : 0);
  return (int)(std::find(holds.begin(), holds.end(), 1) - holds.begin());
}

// The component's model on every rank, built by its holder.
IlpModel sharedModel(LayoutComponentModels& layout, int component, int holder, Ranks& ranks,
                     int memoryLimitMegabytes) {
  IlpModel model;
  ByteWriter packed;
  step(ranks, memoryLimitMegabytes, [&] {
    if (ranks.rank() != holder) return;
    model = layout.build(component);
    packModel(packed, model);
  });
  std::vector<char> received = ranks.broadcast(packed.bytes(), holder);
  packed = ByteWriter();
  step(ranks, memoryLimitMegabytes, [&] {
    ByteReader in(received);
    if (ranks.rank() != holder) model = unpackModel(in);
    std::vector<char>().swap(received);
  });
  return model;
}

}  // namespace

std::vector<int> componentsAnnealedTogether(const std::vector<ModelSize>& sizes, int ranks,
                                            const std::string& solverName, const SolverSettings& settings) {
  std::vector<int> together;
  if (ranks < 2 || solverName != "fast" || limitDeadline(settings) != ilpsearch::Clock::time_point::max()) {
    return together;
  }
  const std::size_t variables = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0},
                                                [](std::size_t sum, const ModelSize& size) { return sum + size.variables; });
  for (int c = 0; c < (int)sizes.size(); ++c) {
    const ModelSize& size = sizes[(std::size_t)c];
    if (size.variables >= kSharedVariables && size.variables * (std::size_t)ranks > variables &&
        fastsolver::annealedInOneRun(size.nodes, size.variables)) {
      together.push_back(c);
    }
  }
  return together;
}

void annealTogether(LayoutComponentModels& layout, int component, const SolverSettings& settings, Ranks& ranks,
                    int memoryLimitMegabytes) {
  const int holder = holderOf(layout, component, ranks);
  const IlpModel model = sharedModel(layout, component, holder, ranks, memoryLimitMegabytes);
  std::unique_ptr<ilpsearch::SharedAnnealing> annealing;
  step(ranks, memoryLimitMegabytes, [&] {
    annealing = std::make_unique<ilpsearch::SharedAnnealing>(
        model, fastsolver::seedOfOneRun(settings.seed, component),
        fastsolver::movesOfOneRun(model.nodeCount(), model.variables.size()), ranks.rank(), ranks.size());
  });
  for (int phase = 0; phase < ilpsearch::SharedAnnealing::kPhases; ++phase) {
    ByteWriter mine;
    step(ranks, memoryLimitMegabytes, [&] { mine.put(annealing->runPhase(phase)); });
    const std::vector<std::vector<char>> byRank = ranks.allGather(mine.bytes());
    step(ranks, memoryLimitMegabytes, [&] {
      std::vector<ilpsearch::SharedAnnealing::Change> changes;
      for (const std::vector<char>& bytes : byRank) {
        const std::vector<ilpsearch::SharedAnnealing::Change> theirs =
            ByteReader(bytes).getVector<ilpsearch::SharedAnnealing::Change>();
        changes.insert(changes.end(), theirs.begin(), theirs.end());
      }
      annealing->merge(changes);
    });
  }
  step(ranks, memoryLimitMegabytes, [&] {
    ilpsearch::Result result = annealing->result();
    if (ranks.rank() != holder) return;
    layout.take(component, model, fastsolver::solutionOfRun(model, std::move(result)));
    countSolved(settings);
  });
}
