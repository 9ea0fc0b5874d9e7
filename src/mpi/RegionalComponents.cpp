/*
 * Finds the components of conflicting wires by region, with every rank taking part in one
 * collective call after another. The ranks first agree on the layout's bounds. Each rank counts
 * its wire centres into bins, and the counts are summed so that every rank builds the same
 * RegionPlan. Each wire is then sent to its holders, and every rank relates the wires it holds and
 * labels their components locally. Rank 0 merges all ranks' local components through their shared
 * wires and broadcasts each rank's numbers back.
 */
#include "mpi/RegionalComponents.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "geometry/vLibComponents.h"
#include "mpi/ComponentMerge.h"
#include "mpi/Failures.h"
#include "mpi/Ranks.h"
#include "mpi/Regions.h"
#include "mpi/WireBytes.h"
#include "run/Design.h"

namespace {

// Bins of wire centres per rank: enough to balance the strips closely, few enough to exchange.
constexpr int kBinsPerRank = 1024;

// The wires one rank holds, with their relations.
class RegionDesign : public Design {
 public:
  // Left empty: the held wires are only related and grouped here, never solved.
  void solve() override {}
};

// Starts at opposite extremes, so a rank with no wires changes nothing when the bounds are
// combined.
struct Bounds {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};

class RegionalSearch {
 public:
  RegionalSearch(const Design& run, const WireList& part, int firstWire, Ranks& ranks, int memoryLimitMegabytes)
      : m_run(run), m_part(part), m_firstWire(firstWire), m_partWires((int)part.size()), m_ranks(ranks),
        m_memoryLimitMegabytes(memoryLimitMegabytes), m_held(std::make_unique<RegionDesign>()) {}

  // keepHeldWires: the result takes the held wires along.
  RegionalComponents find(bool keepHeldWires) {
    RegionalComponents result = findComponents();
    // Without keepHeldWires the held design is destroyed with the search.
    if (keepHeldWires) result.held = std::move(m_held);
    return result;
  }

 private:
  RegionalComponents findComponents() {
    const vLib::vBox layout = layoutBounds();
    // Every rank holds the same summed counts, so each builds the same cuts and later computes the
    // same holders for any wire.
    const RegionPlan plan(centreCounts(layout), m_ranks.size(), haloWidth(m_run.m_rules));
    receiveHeldWires(plan);
    // With the simplification off the whole layout is one component.
    if (m_run.m_simLg <= 0) return oneComponent();
    std::vector<LocalComponent> locals;
    std::vector<int> localOfWire;  // by position among the held wires
    step([&] { locals = localComponents(plan, localOfWire); });
    // Called outside step because it makes its own collective calls, which every rank must reach.
    const std::vector<int> numbers = mergedNumbers(locals);
    RegionalComponents result;
    step([&] { result = resultOf(numbers, localOfWire); });
    return result;
  }

  // A step of this rank alone; every rank then agrees on whether all got through.
  void step(const std::function<void()>& work) {
    // failureOf runs work and turns what goes wrong on this rank into the failure brought to
    // agree. The exchange that follows is reached only when no rank failed, so no rank is left
    // alone in a collective call.
    m_ranks.agree(failureOf(work, m_ranks.rank(), m_memoryLimitMegabytes));
  }

  const myShape& partWire(int k) const { return *m_part.at((std::size_t)k); }

  vLib::vBox layoutBounds() {
    Bounds mine;
    for (int k = 0; k < m_partWires; ++k) {
      const myShape& wire = partWire(k);
      mine = Bounds{std::min(mine.minX, wire.x1()), std::min(mine.minY, wire.y1()), std::max(mine.maxX, wire.x2()),
                    std::max(mine.maxY, wire.y2())};
    }
    Bounds all;
    // gatherValues is collective, so every rank takes part even when its part holds no wire.
    for (const Bounds& b : gatherValues(m_ranks, mine)) {
      all = Bounds{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                   std::max(all.maxY, b.maxY)};
    }
    if (all.minX > all.maxX) return vLib::vBox();  // no wire at all
    return vLib::vBox(all.minX, all.minY, all.maxX, all.maxY);
  }

  CentreCounts centreCounts(const vLib::vBox& layout) {
    CentreCounts counts;
    ByteWriter mine;
    step([&] {
      // There are kBinsPerRank bins per rank: with 4 ranks, 4096 equal bins between the layout's
      // low and high on its longer axis.
      counts = emptyCentreCounts(layout, kBinsPerRank * m_ranks.size());
      for (int k = 0; k < m_partWires; ++k) countCentre(counts, partWire(k).bbox());
      mine.put(counts.bins);
      // This rank's own bins are zeroed after packing because allGather returns its bytes too;
      // without this they would be counted twice.
      std::fill(counts.bins.begin(), counts.bins.end(), 0);
    });
    // Collective, so it runs outside step; every rank ends with the same sums.
    const std::vector<std::vector<char>> byRank = m_ranks.allGather(mine.bytes());
    step([&] {
      for (const std::vector<char>& bytes : byRank) {
        const std::vector<std::int64_t> bins = ByteReader(bytes).getVector<std::int64_t>();
        // All ranks made the same number of bins from the same layout, so b stays within
        // counts.bins.
        for (std::size_t b = 0; b < bins.size(); ++b) counts.bins[b] += bins[b];
      }
    });
    return counts;
  }

  // Every wire of this rank's part goes to the ranks that hold it; the held wires come back in
  // ascending numbers, each part's after the parts before it.
  void receiveHeldWires(const RegionPlan& plan) {
    std::vector<std::vector<char>> outgoing;
    step([&] {
      std::vector<ByteWriter> toRank((std::size_t)m_ranks.size());
      for (int k = 0; k < m_partWires; ++k) {
        // A wire near a cut goes to every rank whose widened strip its box touches, which may
        // include this rank itself.
        for (const int r : plan.holders(partWire(k).bbox())) {
          // The wire's layout number goes before its shape, the order in which it is read back
          // below.
          toRank[(std::size_t)r].put<std::int32_t>(m_firstWire + k);
          packWire(toRank[(std::size_t)r], partWire(k));
        }
      }
      for (const ByteWriter& bytes : toRank) outgoing.push_back(bytes.bytes());
    });
    const std::vector<std::vector<char>> incoming = m_ranks.exchange(outgoing);
    // Drops the sent copies before the held wires are built from incoming.
    outgoing.clear();
    step([&] {
      // The held design takes the run's rules, so the relations found later use them.
      m_held->m_rules = m_run.m_rules;
      for (const std::vector<char>& bytes : incoming) {
        ByteReader in(bytes);
        while (!in.atEnd()) {
          const int number = in.get<std::int32_t>();
          std::unique_ptr<myShape> wire = unpackWire(in);
          // The id becomes the layout's wire number, which the components and results are keyed
          // by.
          wire->setWireId(number);
          m_held->m_metalTree.insert(wire.get());
          // The held design's wire list takes over the wire from here.
          m_held->m_Metals.push_back(wire.release());
        }
      }
    });
  }

  // The components of the held wires, numbered by their lowest wire.
  std::vector<LocalComponent> localComponents(const RegionPlan& plan, std::vector<int>& localOfWire) {
    const WireList& wires = m_held->m_Metals;
    // This must run before m_conflictShapes is read below.
    m_held->relation4Realboxes(m_held->m_Metals);
    std::vector<int> numbers;
    for (const myShape* wire : wires) numbers.push_back(wire->getWireId());
    // Maps a conflicting wire to its position by a binary search over the wire numbers. This needs
    // the held wires in ascending order and each conflicting shape among them.
    auto position = [&](const myShape* wire) {
      return (std::size_t)(std::lower_bound(numbers.begin(), numbers.end(), wire->getWireId()) - numbers.begin());
    };
    vLib::vComponents components(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i) {
      for (const myShape* other : wires[i]->m_conflictShapes) components.join(i, position(other));
    }
    // label fills localOfWire with one local component per held wire and returns how many there
    // are.
    std::vector<LocalComponent> locals((std::size_t)components.label(localOfWire));
    std::vector<bool> started(locals.size(), false);
    for (std::size_t i = 0; i < wires.size(); ++i) {
      LocalComponent& local = locals[(std::size_t)localOfWire[i]];
      // Wires come in ascending numbers, so the first wire seen of a component is its lowest:
      // wires 5, 9 and 12 in one component give lowestWire 5.
      if (!started[(std::size_t)localOfWire[i]]) local.lowestWire = numbers[i];
      started[(std::size_t)localOfWire[i]] = true;
      // Every rank knows which ranks hold a wire.
      if (plan.holders(wires[i]->bbox()).size() > 1) local.sharedWires.push_back(numbers[i]);
    }
    return locals;
  }

  // Per local component, its number among the layout's components; the count last.
  std::vector<int> mergedNumbers(const std::vector<LocalComponent>& locals) {
    ByteWriter mine;
    step([&] {
      // Written as the count, then each component's lowest wire and shared wires, which is the
      // order mergedAt0 reads them in.
      mine.put<std::uint64_t>(locals.size());
      for (const LocalComponent& local : locals) {
        mine.put<std::int32_t>(local.lowestWire);
        mine.put(local.sharedWires);
      }
    });
    const std::vector<std::vector<char>> byRank = m_ranks.gather(mine.bytes(), 0);
    ByteWriter answer;
    step([&] {
      // Only rank 0 has the gathered bytes; elsewhere answer stays empty and broadcast replaces
      // it.
      if (m_ranks.isFirst()) answer = mergedAt0(byRank);
    });
    const std::vector<char> answered = m_ranks.broadcast(answer.bytes(), 0);
    std::vector<int> numbers;
    step([&] {
      ByteReader in(answered);
      const std::vector<std::int32_t> firsts = in.getVector<std::int32_t>();
      const std::vector<std::int32_t> all = in.getVector<std::int32_t>();
      // This rank's slice of all: with 3 components on rank 0 and 2 on rank 1, firsts is {0, 3, 5}
      // and rank 1 takes all[3..5).
      numbers.assign(all.begin() + firsts.at((std::size_t)m_ranks.rank()),
                     all.begin() + firsts.at((std::size_t)m_ranks.rank() + 1));
      // The layout's component count goes last, where resultOf reads it with back().
      numbers.push_back(in.get<std::int32_t>());
    });
    return numbers;
  }

  // The merge of every rank's components: where each rank's start among them, their numbers,
  // the count.
  static ByteWriter mergedAt0(const std::vector<std::vector<char>>& byRank) {
    std::vector<LocalComponent> locals;
    std::vector<std::int32_t> firsts;
    for (const std::vector<char>& bytes : byRank) {
      firsts.push_back((std::int32_t)locals.size());
      ByteReader in(bytes);
      // Reads the count first, then that many components, in the order mergedNumbers wrote them.
      for (std::uint64_t k = in.get<std::uint64_t>(); k > 0; --k) {
        LocalComponent local;
        local.lowestWire = in.get<std::int32_t>();
        local.sharedWires = in.getVector<int>();
        locals.push_back(std::move(local));
      }
    }
    // This closing entry makes firsts one longer than the number of ranks, so the last rank's
    // slice has an end too.
    firsts.push_back((std::int32_t)locals.size());
    const MergedComponents merged = mergeComponents(locals);
    ByteWriter answer;
    answer.put(firsts);
    answer.put(std::vector<std::int32_t>(merged.numbers.begin(), merged.numbers.end()));
    answer.put<std::int32_t>(merged.count);
    return answer;
  }

  RegionalComponents oneComponent() const {
    RegionalComponents result;
    result.components = 1;
    result.wiresHeld = (int)m_held->m_Metals.size();
    // Every held wire lies in the single component 0; a rank holding no wire holds no component.
    result.componentsHeld = result.wiresHeld > 0 ? 1 : 0;
    for (const myShape* wire : m_held->m_Metals) result.componentOfWire.emplace_back(wire->getWireId(), 0);
    return result;
  }

  RegionalComponents resultOf(const std::vector<int>& numbers, const std::vector<int>& localOfWire) const {
    RegionalComponents result;
    result.components = numbers.back();
    result.wiresHeld = (int)m_held->m_Metals.size();
    // A set, since many wires share a component; its size counts the distinct components held.
    std::set<int> held;
    for (std::size_t i = 0; i < m_held->m_Metals.size(); ++i) {
      const int component = numbers.at((std::size_t)localOfWire[i]);
      result.componentOfWire.emplace_back(m_held->m_Metals[i]->getWireId(), component);
      held.insert(component);
    }
    result.componentsHeld = (int)held.size();
    return result;
  }

  const Design& m_run;
  const WireList& m_part;
  const int m_firstWire;
  const int m_partWires;
  Ranks& m_ranks;
  const int m_memoryLimitMegabytes;
  std::unique_ptr<Design> m_held;
};

}  // namespace

RegionalComponents findComponentsByRegion(const Design& run, const WireList& part, int firstWire, Ranks& ranks,
                                          int memoryLimitMegabytes, bool keepHeldWires) {
  // Each rank must make this call, since every exchange inside it is collective.
  return RegionalSearch(run, part, firstWire, ranks, memoryLimitMegabytes).find(keepHeldWires);
}
