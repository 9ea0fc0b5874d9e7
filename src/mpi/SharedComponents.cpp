#include "mpi/SharedComponents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/Failures.h"
#include "mpi/ModelBytes.h"
#include "mpi/Ranks.h"
#include "solvers/FastSolver.h"
#include "solvers/IlpSearch.h"

namespace {

// A component of fewer nodes is annealed in about a second or less: it stays on its rank, where
// it keeps one process's result (split into parts of a few thousand nodes, the borders between
// them cost it more than 1 % of its objective, as on nangate45_gallery_metal1's 3,961 nodes).
constexpr long kSharedNodes = 40000;

// The work of the busiest rank, in model variables, when the given components are shared by all
// ranks and every other component stays with its holder.
double busiestLoad(const std::vector<ModelSize>& sizes, const std::vector<int>& shared, int ranks) {
  std::vector<double> load((std::size_t)ranks, 0.0);
  for (const ModelSize& size : sizes) load.at((std::size_t)size.holder) += (double)size.variables;
  for (const int c : shared) {
    const ModelSize& size = sizes[(std::size_t)c];
    load.at((std::size_t)size.holder) -= (double)size.variables;
    for (double& work : load) work += (double)size.variables / ranks;
  }
  return *std::max_element(load.begin(), load.end());
}

// A step of this rank alone; every rank then agrees on whether all got through.
void step(Ranks& ranks, int memoryLimitMegabytes, const std::function<void()>& work) {
  ranks.agree(failureOf(work, ranks.rank(), memoryLimitMegabytes));
}

// The rows of a model go between the ranks in pieces of about this size.
constexpr std::size_t kModelPieceBytes = 32u << 20;

// Sends what pack writes from the holder to every other rank, which reads it with unpack.
void sendFromHolder(Ranks& ranks, int holder, int memoryLimitMegabytes, const std::function<void(ByteWriter&)>& pack,
                    const std::function<void(ByteReader&)>& unpack) {
  ByteWriter packed;
  step(ranks, memoryLimitMegabytes, [&] {
    if (ranks.rank() == holder) pack(packed);
  });
  std::vector<char> received = ranks.broadcast(packed.bytes(), holder);
  packed = ByteWriter();
  step(ranks, memoryLimitMegabytes, [&] {
    ByteReader in(received);
    if (ranks.rank() != holder) unpack(in);
  });
}

// The component's model on every rank, built by its holder and sent in pieces, so that no rank
// holds more than a piece of it beside the model.
IlpModel sharedModel(LayoutComponentModels& layout, int component, int holder, Ranks& ranks,
                     int memoryLimitMegabytes) {
  IlpModel model;
  step(ranks, memoryLimitMegabytes, [&] {
    if (ranks.rank() == holder) model = layout.build(component);
  });
  const auto rowCount = [&] { return (int)model.rows.size(); };
  int rows = ranks.rank() == holder ? rowCount() : 0;
  sendFromHolder(
      ranks, holder, memoryLimitMegabytes,
      [&](ByteWriter& out) {
        packModelHead(out, model);
        out.put<std::int32_t>(rows);
      },
      [&](ByteReader& in) {
        model = unpackModelHead(in);
        rows = in.get<std::int32_t>();
      });
  // Every rank knows how many rows there are, so all make the same number of exchanges.
  for (int next = 0; next < rows;) {
    sendFromHolder(
        ranks, holder, memoryLimitMegabytes,
        [&](ByteWriter& out) { next = packModelRows(out, model, next, kModelPieceBytes); },
        [&](ByteReader& in) {
          unpackModelRows(in, model);
          next = rowCount();
        });
  }
  return model;
}

}  // namespace

std::vector<int> componentsAnnealedTogether(const std::vector<ModelSize>& sizes, int ranks,
                                            const std::string& solverName, const SolverSettings& settings) {
  std::vector<int> together;
  if (ranks < 2 || solverName != "fast" || limitDeadline(settings) != ilpsearch::Clock::time_point::max()) {
    return together;
  }
  // The components that may be shared, largest first; sharing the largest k of them for the k
  // that leaves the busiest rank least work, each further one taken only when it takes off at
  // least a tenth of that work (sharing costs exchanges, and results then differ from one
  // process's).
  std::vector<int> candidates;
  for (int c = 0; c < (int)sizes.size(); ++c) {
    const ModelSize& size = sizes[(std::size_t)c];
    if (size.nodes >= kSharedNodes && fastsolver::annealedInOneRun(size.nodes, size.variables)) {
      candidates.push_back(c);
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](int a, int b) { return sizes[(std::size_t)a].variables > sizes[(std::size_t)b].variables; });
  std::vector<int> shared;
  double best = busiestLoad(sizes, shared, ranks);
  for (const int c : candidates) {
    shared.push_back(c);
    const double busiest = busiestLoad(sizes, shared, ranks);
    if (busiest < 0.9 * best) {
      together = shared;
      best = busiest;
    }
  }
  std::sort(together.begin(), together.end());
  return together;
}

void annealTogether(LayoutComponentModels& layout, int component, const SolverSettings& settings, Ranks& ranks,
                    int memoryLimitMegabytes) {
  const int holder = layout.holderOf(component);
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
