#include "Kerfel_Orvane13.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "messages.h"
#include "vLib/vLibCheck.h"
#include "vLib/vLibGurobi.h"

namespace {

// Models of large components run to millions of lines: write through one big buffer.
constexpr std::size_t kWriteBufferSize = 1 << 20;

// The entry of a per-component container, or an empty one when the container has none.
template <class T>
const T& entryOf(const std::vector<T>& perComponent, int component) {
  static const T empty;
  return component < (int)perComponent.size() ? perComponent[component] : empty;
}

// A conflict pair with its own end-cut candidate (null when it has none).
struct ConflictPair {
  int i;
  int j;
  Endcut* cut;
  // Open: the pair is not resolved in advance by a pre-selected candidate, so it has a c_ variable.
  bool open() const { return cut == nullptr || !cut->getUse(); }
};

// The stitch weight as the default stream format writes it ("0.1").
std::string formatWeight(double alpha) {
  std::ostringstream text;
  text << alpha;
  return text.str();
}

// Writes the LP text of one component; the section order is fixed by write().
class LpWriter {
 public:
  LpWriter(Kerfel_Orvane13& driver, int component, std::ostream& out)
      : m_driver(driver),
        m_component(component),
        m_out(out),
        m_nodeCount((int)entryOf(driver.m_DGs, component).size()),
        m_stitches(entryOf(driver.m_stitchSets, component)),
        m_cuts(entryOf(driver.m_endCuts, component)) {
    for (const std::pair<int, int>& pair : entryOf(driver.m_conflictSets, component)) {
      m_conflicts.push_back({pair.first, pair.second, driver.getEndcut(component, pair.first, pair.second)});
    }
  }

  void write() {
    m_out << "Minimize\nobj: ";
    writeObjective();
    m_out << "Subject To\n";
    writeConflictRows();
    writeStitchRows();
    writeExclusionRows();
    writeCandidateColorRows();
    m_out << "Bounds\n";
    writeVariables(" 0 <= ", " <= 1");
    m_out << "Binaries\n";
    writeVariables(" ", "");
    m_out << "End\n";
  }

 private:
  void writeObjective() {
    for (const ConflictPair& pair : m_conflicts) {
      if (pair.open()) m_out << " + c_" << pair.i << '_' << pair.j << " \n";
    }
    const std::string weight = formatWeight(m_driver.m_alpha);
    for (const std::pair<int, int>& pair : m_stitches) {
      m_out << " + " << weight << " s_" << pair.first << '_' << pair.second << " \n";
    }
  }

  void writeConflictRows() {
    for (const ConflictPair& pair : m_conflicts) {
      if (pair.cut == nullptr) {
        writeUncutConflictRows(pair);
      } else if (!pair.cut->getUse()) {
        const int l = pair.cut->getLocalId();
        writeConflictSum(pair, " - ");
        m_out << " - e_" << l << " <= 1\n";
        writeConflictSum(pair, " + ");
        m_out << " + e_" << l << " >= 1\n";
      }
    }
  }

  // A pair without a candidate of its own: plain rows, or rows freed by its short end-cut cycles.
  void writeUncutConflictRows(const ConflictPair& pair) {
    std::vector<int> thirds, cuts1, cuts2;
    m_driver.searchShortEndCutCycle(m_component, pair.i, pair.j, thirds, cuts1, cuts2);
    const int cycles = (int)thirds.size();
    writeConflictSum(pair, " - ");
    writeCycleTerms(cycles);
    m_out << " <= 1\n";
    writeConflictSum(pair, " + ");
    writeCycleTerms(cycles);
    m_out << " >= 1\n";
    for (int t = 0; t < cycles; ++t) {
      const int m = m_cycleCount + t;
      m_out << " e_" << cuts1[t] << " + e_" << cuts2[t] << " - g_" << m << " <= 1\n";
      m_out << " e_" << cuts1[t] << " - g_" << m << " >= 0\n";
      m_out << " e_" << cuts2[t] << " - g_" << m << " >= 0\n";
    }
    m_cycleCount += cycles;
  }

  // " x_i + x_j" followed by the pair's c_ term with the given sign.
  void writeConflictSum(const ConflictPair& pair, const char* sign) {
    m_out << " x_" << pair.i << " + x_" << pair.j << sign << "c_" << pair.i << '_' << pair.j;
  }

  void writeCycleTerms(int cycles) {
    for (int t = 0; t < cycles; ++t) m_out << " - g_" << m_cycleCount + t;
  }

  void writeStitchRows() {
    for (const std::pair<int, int>& pair : m_stitches) {
      const int i = pair.first, j = pair.second;
      m_out << " x_" << i << " - x_" << j << " - s_" << i << '_' << j << " <= 0\n";
      m_out << " x_" << j << " - x_" << i << " - s_" << i << '_' << j << " <= 0\n";
    }
  }

  // Candidate lists are symmetric: each conflicting couple is written once, from its lower id.
  void writeExclusionRows() {
    for (Endcut* cut : m_cuts) {
      const int a = cut->getLocalId();
      for (auto other = cut->getCfltIterBegin(); other != cut->getCfltIterEnd(); ++other) {
        const int b = (*other)->getLocalId();
        if (a < b) m_out << " e_" << a << " + e_" << b << " <= 1\n";
      }
    }
  }

  // A candidate that is still to be decided may only be placed between nodes of equal value.
  void writeCandidateColorRows() {
    for (Endcut* cut : m_cuts) {
      if (cut->getUse()) continue;
      const int l = cut->getLocalId(), w1 = cut->getWireId1(), w2 = cut->getWireId2();
      m_out << " e_" << l << " + x_" << w1 << " - x_" << w2 << " <= 1\n";
      m_out << " e_" << l << " + x_" << w2 << " - x_" << w1 << " <= 1\n";
    }
  }

  // One line per variable, "prefix name suffix", in the order of the Bounds and Binaries sections.
  void writeVariables(const char* prefix, const char* suffix) {
    for (const ConflictPair& pair : m_conflicts) {
      if (pair.open()) m_out << prefix << "c_" << pair.i << '_' << pair.j << suffix << '\n';
    }
    for (const std::pair<int, int>& pair : m_stitches) {
      m_out << prefix << "s_" << pair.first << '_' << pair.second << suffix << '\n';
    }
    for (int k = 0; k < m_nodeCount; ++k) m_out << prefix << "x_" << k << suffix << '\n';
    for (Endcut* cut : m_cuts) m_out << prefix << "e_" << cut->getLocalId() << suffix << '\n';
    for (int m = 0; m < m_cycleCount; ++m) m_out << prefix << "g_" << m << suffix << '\n';
  }

  Kerfel_Orvane13& m_driver;
  const int m_component;
  std::ostream& m_out;
  const int m_nodeCount;
  const PairSet& m_stitches;
  const std::vector<Endcut*>& m_cuts;
  std::vector<ConflictPair> m_conflicts;
  int m_cycleCount = 0;  // g_ variables written so far; numbering restarts in every file
};

}  // namespace

void Kerfel_Orvane13::writeIlpFile(int component) {
  std::vector<char> buffer(kWriteBufferSize);
  std::ofstream out;
  out.rdbuf()->pubsetbuf(buffer.data(), (std::streamsize)buffer.size());
  out.open(vLib::inIlpName, std::ios::out | std::ios::trunc);
  LpWriter(*this, component, out).write();
  out.close();
  if (out.fail()) {
    std::printf(msg::kCannotWriteModel, vLib::inIlpName.c_str());
    std::exit(1);
  }
}

bool Kerfel_Orvane13::searchShortEndCutCycle(int component, int id1, int id2, std::vector<int>& thirds,
                                             std::vector<int>& cuts1, std::vector<int>& cuts2) {
  thirds.clear();
  cuts1.clear();
  cuts2.clear();
  const DGraph& dg = m_DGs[component];
  mySuperShape* psushape1 = dg[id1];
  mySuperShape* psushape2 = dg[id2];
  vCheck(psushape1->getDgId() == id1, "Kerfel_Orvane13");
  vCheck(psushape2->getDgId() == id2, "Kerfel_Orvane13");

  const std::map<std::pair<int, int>, Endcut*>& cuts = entryOf(m_endCutMaps, component);
  auto cutOf = [&cuts](int a, int b) -> Endcut* {
    const auto found = cuts.find(std::minmax(a, b));
    return found == cuts.end() ? nullptr : found->second;
  };
  for (mySuperShape* third : psushape1->m_conflictSushapes) {
    const int k = third->getDgId();
    if (k == id2 || psushape2->m_conflictSushapes.count(third) == 0) continue;
    Endcut* first = cutOf(id1, k);
    Endcut* second = cutOf(id2, k);
    if (first == nullptr || second == nullptr) continue;
    thirds.push_back(k);
    cuts1.push_back(first->getLocalId());
    cuts2.push_back(second->getLocalId());
  }
  return !thirds.empty();
}
