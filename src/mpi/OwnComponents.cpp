#include "mpi/OwnComponents.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "mpi/ByteBuffer.h"
#include "mpi/Failures.h"
#include "mpi/Ranks.h"
#include "mpi/RegionalComponents.h"
#include "mpi/Regions.h"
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

// The wires marked in keep, in their order, numbered from 0; the others deleted.
void keepWires(Design& run, const std::vector<int>& kept) {
  std::vector<bool> keep(run.m_Metals.size(), false);
  for (const int wire : kept) keep[(std::size_t)wire] = true;
  WireList wires;
  for (const int wire : kept) wires.push_back(run.m_Metals[(std::size_t)wire]);
  for (std::size_t w = 0; w < run.m_Metals.size(); ++w) {
    if (!keep[w]) delete run.m_Metals[w];
  }
  run.m_Metals = std::move(wires);
  run.m_Metals.shrink_to_fit();
  run.m_metalTree.clear();
  for (std::size_t w = 0; w < run.m_Metals.size(); ++w) {
    run.m_Metals[w]->setWireId((int)w);
    run.m_metalTree.insert(run.m_Metals[w]);
  }
}

std::vector<std::size_t> wiresOf(const std::vector<int>& componentOfWire, int components) {
  std::vector<std::size_t> wires((std::size_t)components, 0);
  for (const int component : componentOfWire) ++wires.at((std::size_t)component);
  return wires;
}

// Per component, the mean of its wires' centres along the layout's longer side.
std::vector<double> positionsOf(const Design& run, const std::vector<int>& componentOfWire, int components) {
  const bool alongX = (long long)run.m_maxX - run.m_minX >= (long long)run.m_maxY - run.m_minY;
  std::vector<double> sum((std::size_t)components, 0.0), count((std::size_t)components, 0.0);
  for (std::size_t w = 0; w < componentOfWire.size(); ++w) {
    const myShape& wire = *run.m_Metals[w];
    const double centre = alongX ? ((double)wire.x1() + wire.x2()) / 2 : ((double)wire.y1() + wire.y2()) / 2;
    sum[(std::size_t)componentOfWire[w]] += centre;
    count[(std::size_t)componentOfWire[w]] += 1.0;
  }
  for (std::size_t c = 0; c < sum.size(); ++c) sum[c] /= std::max(count[c], 1.0);
  return sum;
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

std::vector<bool> wiresNear(Design& run, const std::vector<bool>& own, int halo) {
  std::vector<bool> near(own);
  for (std::size_t w = 0; w < run.m_Metals.size(); ++w) {
    if (!own[w]) continue;
    const myShape& wire = *run.m_Metals[w];
    const WireList& hits = run.m_metalTree.search(wire.x1() - halo, wire.y1() - halo, wire.x2() + halo, wire.y2() + halo);
    for (const myShape* other : hits) {
      near[(std::size_t)other->getWireId()] = true;
    }
  }
  return near;
}

OwnComponents keepOwnComponents(Design& run, const RegionalComponents& regional, Ranks& ranks,
                                int memoryLimitMegabytes) {
  OwnComponents own;
  own.layoutWires = (int)run.m_Metals.size();
  own.layoutComponents = regional.components;
  const std::vector<int> componentOf = componentOfEveryWire(regional, own.layoutWires, ranks, memoryLimitMegabytes);
  step(ranks, memoryLimitMegabytes, [&] {
    const std::vector<int> owners = componentOwners(wiresOf(componentOf, regional.components),
                                                    positionsOf(run, componentOf, regional.components), ranks.size());
    for (int c = 0; c < regional.components; ++c) {
      if (owners[(std::size_t)c] == ranks.rank()) own.components.push_back(c);
    }
    std::vector<bool> mine(componentOf.size());
    for (std::size_t w = 0; w < componentOf.size(); ++w) mine[w] = owners[(std::size_t)componentOf[w]] == ranks.rank();
    const std::vector<bool> near = wiresNear(run, mine, haloWidth(run.m_rules));
    // The own wires first, then the others near them, each in the layout's order.
    for (int w = 0; w < own.layoutWires; ++w) {
      if (mine[(std::size_t)w]) own.layoutWire.push_back(w);
    }
    own.ownWires = (int)own.layoutWire.size();
    for (const int w : own.layoutWire) own.componentOfOwnWire.push_back(componentOf[(std::size_t)w]);
    for (int w = 0; w < own.layoutWires; ++w) {
      if (near[(std::size_t)w] && !mine[(std::size_t)w]) own.layoutWire.push_back(w);
    }
    keepWires(run, own.layoutWire);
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
