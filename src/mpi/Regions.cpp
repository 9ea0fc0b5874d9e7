#include "mpi/Regions.h"

#include <algorithm>

int haloWidth(const RunRules& rules) { return 3 * rules.minDpDist + rules.maxEcWidth; }

CentreCounts emptyCentreCounts(const vLib::vBox& layout, int binCount) {
  CentreCounts counts;
  counts.alongX = layout.dx() >= layout.dy();
  counts.low = counts.alongX ? layout.x1() : layout.y1();
  counts.high = counts.alongX ? layout.x2() : layout.y2();
  counts.bins.assign((std::size_t)std::max(binCount, 1), 0);
  return counts;
}

void countCentre(CentreCounts& counts, const vLib::vBox& wire) {
  const std::int64_t twiceCentre = counts.alongX ? (std::int64_t)wire.x1() + wire.x2() : (std::int64_t)wire.y1() + wire.y2();
  const std::int64_t span = std::max<std::int64_t>(counts.high - counts.low, 1);
  const std::int64_t bin = (twiceCentre - 2 * counts.low) * (std::int64_t)counts.bins.size() / (2 * span);
  counts.bins[(std::size_t)std::clamp<std::int64_t>(bin, 0, (std::int64_t)counts.bins.size() - 1)] += 1;
}

RegionPlan::RegionPlan(const CentreCounts& counts, int ranks, int halo) : m_alongX(counts.alongX), m_halo(halo) {
  std::int64_t total = 0;
  for (const std::int64_t count : counts.bins) total += count;
  const std::int64_t bins = (std::int64_t)counts.bins.size();
  const std::int64_t span = counts.high - counts.low;
  std::int64_t seen = 0;
  std::int64_t bin = 0;
  for (int r = 1; r < ranks; ++r) {
    // The cut after the first bins that hold at least r shares of the centres.
    while (bin < bins && seen * ranks < total * r) seen += counts.bins[(std::size_t)bin++];
    m_cuts.push_back(counts.low + span * bin / bins);
  }
}

std::vector<int> RegionPlan::holders(const vLib::vBox& box) const {
  const std::int64_t low = (m_alongX ? box.x1() : box.y1()) - (std::int64_t)m_halo;
  const std::int64_t high = (m_alongX ? box.x2() : box.y2()) + (std::int64_t)m_halo;
  // Region r spans [cut r-1, cut r]; the box reaches the regions from the first whose upper cut
  // it reaches to the last whose lower cut it reaches.
  const int first = (int)(std::lower_bound(m_cuts.begin(), m_cuts.end(), low) - m_cuts.begin());
  const int last = (int)(std::upper_bound(m_cuts.begin(), m_cuts.end(), high) - m_cuts.begin());
  std::vector<int> ranks;
  for (int r = first; r <= last; ++r) ranks.push_back(r);
  return ranks;
}
