#include "mpi/OwnComponents.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/Failures.h"
#include "mpi/Ranks.h"
#include "mpi/RegionalComponents.h"
#include "mpi/Regions.h"
#include "mpi/WireBytes.h"
#include "run/Design.h"

namespace {

// A step of this rank alone; every rank then agrees on whether all got through.
void step(Ranks& ranks, int memoryLimitMegabytes, const std::function<void()>& work) {
  ranks.agree(failureOf(work, ranks.rank(), memoryLimitMegabytes));
}

// Per wire of the layout, its component, from the wires every rank held in its region (each
// wire is held by some rank; the ranks that hold one agree on its component).
std::vector<int> componentOfEveryWire(const RegionalComponents& regional, int wires, Ranks& ranks,
                                      int memoryLimitMegabytes) {
  ByteWriter mine;
  step(ranks, memoryLimitMegabytes, [&] {
    std::vector<std::int32_t> pairs;
    for (const auto& [wire, component] : regional.componentOfWire) pairs.insert(pairs.end(), {wire, component});
    mine.put(pairs);
  });
  const std::vector<std::vector<char>> byRank = ranks.allGather(mine.bytes());
  std::vector<int> componentOf((std::size_t)wires, -1);
  step(ranks, memoryLimitMegabytes, [&] {
    for (const std::vector<char>& bytes : byRank) {
      const std::vector<std::int32_t> pairs = ByteReader(bytes).getVector<std::int32_t>();
      for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) componentOf.at((std::size_t)pairs[k]) = pairs[k + 1];
    }
    if (std::count(componentOf.begin(), componentOf.end(), -1) != 0)
      throw std::logic_error("a wire of the layout is in no component found by region");
  });
  return componentOf;
}

// Per component, the mean of its wires' centres along the layout's longer side, summed over
// every rank's part. Twice the centres are summed as integers, exactly, so the mean does not
// depend on how the wires are split into parts.
std::vector<double> positionsOf(const Design& run, const std::vector<int>& componentOf, int components, Ranks& ranks,
                                int memoryLimitMegabytes) {
  const bool alongX = (long long)run.m_maxX - run.m_minX >= (long long)run.m_maxY - run.m_minY;
  std::vector<std::int64_t> twiceSum((std::size_t)components, 0), count((std::size_t)components, 0);
  ByteWriter mine;
  step(ranks, memoryLimitMegabytes, [&] {
    for (const myShape* wire : run.m_Metals) {
      const std::size_t c = (std::size_t)componentOf.at((std::size_t)wire->getWireId());
      twiceSum[c] += alongX ? (std::int64_t)wire->x1() + wire->x2() : (std::int64_t)wire->y1() + wire->y2();
      count[c] += 1;
    }
    std::vector<std::int64_t> sums;  // (component, twice the sum, count) of the components met
    for (std::size_t c = 0; c < count.size(); ++c) {
      if (count[c] > 0) sums.insert(sums.end(), {(std::int64_t)c, twiceSum[c], count[c]});
    }
    mine.put(sums);
    std::fill(twiceSum.begin(), twiceSum.end(), 0);
    std::fill(count.begin(), count.end(), 0);
  });
  const std::vector<std::vector<char>> byRank = ranks.allGather(mine.bytes());
  std::vector<double> position((std::size_t)components, 0.0);
  step(ranks, memoryLimitMegabytes, [&] {
    for (const std::vector<char>& bytes : byRank) {
      const std::vector<std::int64_t> sums = ByteReader(bytes).getVector<std::int64_t>();
      for (std::size_t k = 0; k + 2 < sums.size(); k += 3) {
        twiceSum.at((std::size_t)sums[k]) += sums[k + 1];
        count.at((std::size_t)sums[k]) += sums[k + 2];
      }
    }
    for (std::size_t c = 0; c < position.size(); ++c) {
      position[c] = (double)twiceSum[c] / 2 / (double)std::max<std::int64_t>(count[c], 1);
    }
  });
  return position;
}

std::vector<std::size_t> wiresOf(const std::vector<int>& componentOfWire, int components) {
  std::vector<std::size_t> wires((std::size_t)components, 0);
  for (const int component : componentOfWire) ++wires.at((std::size_t)component);
  return wires;
}

// The rank that read each wire: the last whose part starts at or before it.
int readerOf(const std::vector<int>& firstWires, int wire) {
  return (int)(std::upper_bound(firstWires.begin(), firstWires.end(), wire) - firstWires.begin()) - 1;
}

// To each rank, the wires it read that lie within the halo of a held wire of another rank's
// components, with that rank: (wire, rank) pairs. Two wires that near each other are both held
// by the rank of the strip holding the point of one nearest the other, so some rank meets every
// such pair.
std::vector<std::vector<char>> haloRequests(Design& held, const std::vector<int>& componentOf,
                                            const std::vector<int>& owners, const std::vector<int>& firstWires) {
  const int halo = haloWidth(held.m_rules);
  std::vector<std::vector<std::pair<int, int>>> pairs(firstWires.size());
  for (const myShape* wire : held.m_Metals) {
    const int owner = owners[(std::size_t)componentOf[(std::size_t)wire->getWireId()]];
    for (const myShape* other :
         held.m_metalTree.search(wire->x1() - halo, wire->y1() - halo, wire->x2() + halo, wire->y2() + halo)) {
      const int number = other->getWireId();
      if (owners[(std::size_t)componentOf[(std::size_t)number]] == owner) continue;
      pairs[(std::size_t)readerOf(firstWires, number)].emplace_back(number, owner);
    }
  }
  std::vector<std::vector<char>> toEach;
  for (std::vector<std::pair<int, int>>& list : pairs) {
    // A wire near several wires of one rank is asked for once.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::vector<std::int32_t> flat;
    for (const auto& [number, rank] : list) flat.insert(flat.end(), {number, rank});
    ByteWriter out;
    out.put(flat);
    toEach.push_back(out.bytes());
  }
  return toEach;
}

// Each wire of this rank's part (run's wires, numbered from firstWire) to the rank of its
// component and to the ranks that asked for it, once each; run keeps no wire.
std::vector<std::vector<char>> wiresToKeepers(Design& run, int firstWire, const std::vector<int>& componentOf,
                                              const std::vector<int>& owners,
                                              const std::vector<std::vector<char>>& requests) {
  std::vector<std::vector<int>> keepers(run.m_Metals.size());
  for (std::size_t w = 0; w < keepers.size(); ++w) {
    keepers[w].push_back(owners[(std::size_t)componentOf[(std::size_t)firstWire + w]]);
  }
  for (const std::vector<char>& bytes : requests) {
    const std::vector<std::int32_t> pairs = ByteReader(bytes).getVector<std::int32_t>();
    for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
      keepers.at((std::size_t)(pairs[k] - firstWire)).push_back(pairs[k + 1]);
    }
  }
  std::vector<ByteWriter> toRank(requests.size());
  for (std::size_t w = 0; w < keepers.size(); ++w) {
    std::sort(keepers[w].begin(), keepers[w].end());
    keepers[w].erase(std::unique(keepers[w].begin(), keepers[w].end()), keepers[w].end());
    for (const int rank : keepers[w]) {
      toRank[(std::size_t)rank].put<std::int32_t>(firstWire + (int)w);
      packWire(toRank[(std::size_t)rank], *run.m_Metals[w]);
    }
  }
  for (myShape* wire : run.m_Metals) delete wire;
  run.m_Metals.clear();
  run.m_metalTree.clear();
  std::vector<std::vector<char>> toEach;
  for (const ByteWriter& bytes : toRank) toEach.push_back(bytes.bytes());
  return toEach;
}

// The layout's wires a rank keeps, by number.
using NumberedWires = std::vector<std::pair<int, std::unique_ptr<myShape>>>;

NumberedWires unpackKeptWires(const std::vector<std::vector<char>>& byRank) {
  NumberedWires wires;
  for (const std::vector<char>& bytes : byRank) {
    ByteReader in(bytes);
    while (!in.atEnd()) {
      const int number = in.get<std::int32_t>();
      wires.emplace_back(number, unpackWire(in));
    }
  }
  return wires;
}

// Keeps the wires of the rank's own components, then the others, each in the layout's order,
// numbered from 0.
void keepWires(Design& run, NumberedWires wires, const std::vector<int>& componentOf, const std::vector<int>& owners,
               int rank, OwnComponents& own) {
  auto isOwn = [&](int number) { return owners[(std::size_t)componentOf[(std::size_t)number]] == rank; };
  std::sort(wires.begin(), wires.end(), [&](const auto& a, const auto& b) {
    return std::make_pair(!isOwn(a.first), a.first) < std::make_pair(!isOwn(b.first), b.first);
  });
  for (auto& [number, wire] : wires) {
    if (isOwn(number)) {
      ++own.ownWires;
      own.componentOfOwnWire.push_back(componentOf[(std::size_t)number]);
    }
    own.layoutWire.push_back(number);
    wire->setWireId((int)run.m_Metals.size());
    run.m_metalTree.insert(wire.get());
    run.m_Metals.push_back(wire.release());
  }
}

}  // namespace

std::vector<int> componentOwners(const std::vector<std::size_t>& wires, const std::vector<double>& position,
                                 int ranks) {
  std::vector<int> owner(wires.size(), -1);
  std::vector<std::size_t> bySize(wires.size());
  std::iota(bySize.begin(), bySize.end(), 0);
  std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) { return wires[a] > wires[b]; });
  std::size_t wiresLeft = std::accumulate(wires.begin(), wires.end(), std::size_t{0});
  int nextRank = 0, ranksLeft = std::max(ranks, 1);
  for (const std::size_t c : bySize) {
    if (ranksLeft <= 1 || wires[c] * (std::size_t)ranksLeft < wiresLeft) break;
    owner[c] = nextRank++;
    --ranksLeft;
    wiresLeft -= wires[c];
  }
  std::vector<std::size_t> byPosition;
  for (std::size_t c = 0; c < wires.size(); ++c) {
    if (owner[c] < 0) byPosition.push_back(c);
  }
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
  // Each component goes to the run its middle wire falls in.
  double before = 0.0;
  for (const std::size_t c : byPosition) {
    const double middle = before + wires[c] / 2.0;
    const int run = wiresLeft == 0 ? 0 : (int)(middle * ranksLeft / (double)wiresLeft);
    owner[c] = nextRank + std::min(run, ranksLeft - 1);
    before += (double)wires[c];
  }
  return owner;
}

OwnComponents keepOwnComponents(Design& run, RegionalComponents& regional, const PartOfLayout& place, Ranks& ranks,
                                int memoryLimitMegabytes) {
  OwnComponents own;
  own.layoutWires = place.layoutWires;
  own.layoutComponents = regional.components;
  const std::vector<int> componentOf = componentOfEveryWire(regional, own.layoutWires, ranks, memoryLimitMegabytes);
  const std::vector<double> position = positionsOf(run, componentOf, regional.components, ranks, memoryLimitMegabytes);
  const std::vector<int> firstWires = gatherValues(ranks, place.firstWire);
  std::vector<int> owners;
  std::vector<std::vector<char>> requests;
  step(ranks, memoryLimitMegabytes, [&] {
    owners = componentOwners(wiresOf(componentOf, regional.components), position, ranks.size());
    requests = haloRequests(*regional.held, componentOf, owners, firstWires);
    regional.held.reset();
  });
  const std::vector<std::vector<char>> requested = ranks.exchange(requests);
  requests.clear();
  std::vector<std::vector<char>> outgoing;
  step(ranks, memoryLimitMegabytes,
       [&] { outgoing = wiresToKeepers(run, place.firstWire, componentOf, owners, requested); });
  const std::vector<std::vector<char>> incoming = ranks.exchange(outgoing);
  outgoing.clear();
  step(ranks, memoryLimitMegabytes, [&] {
    for (int c = 0; c < regional.components; ++c) {
      if (owners[(std::size_t)c] == ranks.rank()) own.components.push_back(c);
    }
    keepWires(run, unpackKeptWires(incoming), componentOf, owners, ranks.rank(), own);
  });
  return own;
}

void learnNeighbourPieces(Design& run, OwnComponents& own, Ranks& ranks, int memoryLimitMegabytes) {
  ByteWriter mine;
  step(ranks, memoryLimitMegabytes, [&] {
    std::vector<std::int32_t> setAside;
    for (int w = 0; w < own.ownWires; ++w) {
      if (!run.m_Metals[(std::size_t)w]->getNeedInDG()) setAside.push_back(own.layoutWire[(std::size_t)w]);
    }
    // Each component falls into as many sub-components as super-shape building will find.
    std::vector<std::int32_t> subComponents;
    own.subComponents.clear();
    for (std::size_t c = 0; c < own.components.size(); ++c) {
      own.subComponents.push_back(run.generateLGCmpID(run.m_LGs.at(c)));
      subComponents.insert(subComponents.end(), {own.components[c], own.subComponents.back()});
    }
    mine.put(setAside);
    mine.put(subComponents);
  });
  const std::vector<std::vector<char>> byRank = ranks.allGather(mine.bytes());
  step(ranks, memoryLimitMegabytes, [&] {
    std::vector<std::int32_t> setAside;
    std::vector<int> subComponentCount((std::size_t)own.layoutComponents, 0);
    for (const std::vector<char>& bytes : byRank) {
      ByteReader in(bytes);
      const std::vector<std::int32_t> wires = in.getVector<std::int32_t>();
      setAside.insert(setAside.end(), wires.begin(), wires.end());
      const std::vector<std::int32_t> counts = in.getVector<std::int32_t>();
      for (std::size_t k = 0; k + 1 < counts.size(); k += 2) {
        subComponentCount.at((std::size_t)counts[k]) = counts[k + 1];
      }
    }
    std::sort(setAside.begin(), setAside.end());
    for (std::size_t w = (std::size_t)own.ownWires; w < run.m_Metals.size(); ++w) {
      myShape* wire = run.m_Metals[w];
      const bool keepsPieces = !std::binary_search(setAside.begin(), setAside.end(), own.layoutWire[w]);
      wire->setNeedInDG(keepsPieces);
      if (!keepsPieces) continue;
      for (const myBox* box : wire->m_realBoxes) {
        myBox* piece = new myBox(box->x1(), box->y1(), box->x2(), box->y2());
        piece->setMyShape(wire);
        wire->m_myBoxes.push_back(piece);
      }
    }
    std::vector<int> first(subComponentCount.size() + 1, 0);
    for (std::size_t c = 0; c < subComponentCount.size(); ++c) first[c + 1] = first[c] + subComponentCount[c];
    own.layoutSubComponents = first.back();
    own.firstSubComponent.clear();
    for (const int c : own.components) own.firstSubComponent.push_back(first[(std::size_t)c]);
  });
}
