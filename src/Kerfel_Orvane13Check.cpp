/*
 * Checks a component's colouring and end-cut placement against the rows of its integer program
 * without a solver. checkComponent reads each node's final mask as x_k and each candidate's use
 * flag as e, then tests the bound, exclusion and candidate colour rows. For each conflict pair it
 * derives the least value its c_ variable could take, counting short cycles found by
 * searchShortEndCutCycle. It collects unresolved pairs and used stitches, scores them as the
 * objective does, and notes violated rows.
 */
#include <algorithm>
#include <string>

#include "Kerfel_Orvane13.h"

namespace {

int maskOf(mySuperShape* node) { return node->getMultiColorFinal(); }

// Only the row recorded while the check was still feasible is kept, so the text names the first
// violation.
void recordViolation(ComponentCheck& check, const std::string& row) {
  if (check.feasible) check.violation = row;
  check.feasible = false;
}

std::string pairName(const char* prefix, int i, int j) {
  return std::string(prefix) + std::to_string(i) + "_" + std::to_string(j);
}

}  // namespace

// A candidate placed before the solver ran: its e_ variable has no colour or exclusion rows.
bool Kerfel_Orvane13::isPreSelected(Endcut* cut) {
  // With pre-selection off, no candidate counts as placed in advance, whatever its conflict list.
  return m_bPreSelect && cut->getCfltIterBegin() == cut->getCfltIterEnd();
}

ComponentCheck Kerfel_Orvane13::checkComponent(int c) {
  ComponentCheck check;
  DGraph& dg = m_DGs[c];
  static std::vector<Endcut*> noCuts;
  // A component without a cut list uses an empty one, so no exclusion or candidate rows are
  // checked.
  std::vector<Endcut*>& cuts = (size_t)c < m_endCuts.size() ? m_endCuts[c] : noCuts;

  for (int k = 0; k < (int)dg.size(); ++k) {
    // A mask other than 0 or 1 breaks the bound row, and x then reads it as 0.
    if (maskOf(dg[k]) != 0 && maskOf(dg[k]) != 1) recordViolation(check, "0 <= x_" + std::to_string(k) + " <= 1");
  }
  auto x = [&](int k) { return maskOf(dg[k]) == 1 ? 1 : 0; };
  auto e = [](Endcut* cut) { return cut->getUse() ? 1 : 0; };

  for (Endcut* cut : cuts) {
    for (auto it = cut->getCfltIterBegin(); it != cut->getCfltIterEnd(); ++it) {
      // Each conflicting couple is tested once, from its lower local id.
      if (cut->getLocalId() < (*it)->getLocalId() && e(cut) + e(*it) > 1) {
        recordViolation(check, "e_" + std::to_string(cut->getLocalId()) + " + e_" +
                                   std::to_string((*it)->getLocalId()) + " <= 1");
      }
    }
    if (!isPreSelected(cut) && e(cut) == 1 && x(cut->getWireId1()) != x(cut->getWireId2())) {
      recordViolation(check, "e_" + std::to_string(cut->getLocalId()) + " + x_" +
                                 std::to_string(cut->getWireId1()) + " - x_" + std::to_string(cut->getWireId2()) +
                                 " <= 1");
    }
  }

  for (const std::pair<int, int>& pair : m_conflictSets[c]) {
    const int i = pair.first, j = pair.second;
    if (i == j) continue;
    Endcut* own = getEndcut(c, i, j);
    if (own != nullptr && isPreSelected(own)) continue;
    // The conflict rows: c >= x_i + x_j - 1 - e - G and c >= 1 - x_i - x_j - e + G, where G
    // counts the placed short cycles of a pair without a candidate of its own.
    int placedCycles = 0;
    if (own == nullptr) {
      std::vector<int> thirds, cuts1, cuts2;
      searchShortEndCutCycle(c, i, j, thirds, cuts1, cuts2);
      for (size_t t = 0; t < thirds.size(); ++t) placedCycles += e(cuts[cuts1[t]]) * e(cuts[cuts2[t]]);
    }
    const int eOwn = own != nullptr ? e(own) : 0;
    // Example: x_i = x_j = 1 with no candidate or cycle gives max(0, 1, -1) = 1, an unresolved
    // pair; both masks 0 with one placed cycle gives 1 + 1 = 2, a violation.
    const int lower = std::max({0, x(i) + x(j) - 1 - eOwn - placedCycles, 1 - x(i) - x(j) - eOwn + placedCycles});
    if (lower > 1) recordViolation(check, "conflict rows of " + pairName("c_", i, j) + " (both masks 0, a cycle placed)");
    // A least value of 1 forces c_ to 1, so the pair counts as unresolved.
    if (lower >= 1) check.unresolvedPairs.push_back(pair);
  }

  for (const std::pair<int, int>& pair : m_stitchSets[c]) {
    if (x(pair.first) != x(pair.second)) check.usedStitches.push_back(pair);
  }
  // Example: 3 unresolved pairs and 2 used stitches with alpha 0.1 score 3.2.
  check.objective = (double)check.unresolvedPairs.size() + m_alpha * (double)check.usedStitches.size();
  return check;
}
