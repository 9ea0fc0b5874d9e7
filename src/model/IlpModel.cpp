/*
 * Holds a component's 0/1 integer program, writes it in LP format and checks a decomposition
 * against it. Variables are appended with a kind, one or two indices and a cost. Rows and terms
 * are packed into 32-bit words, with right-hand sides in one byte; values that do not fit go to
 * side lists sorted by row or term index and are found by binary search. Checking takes fixed node
 * and cut values, then completes cycle variables and then the rest as the smallest values the rows
 * force.
 */
#include "model/IlpModel.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "geometry/vLibCheck.h"
#include "run/RunError.h"
#include "run/WorkingFiles.h"
#include "run/messages.h"

namespace {

// Models of large components run to millions of lines: written through one big buffer.
constexpr std::size_t kWriteBufferSize = 1 << 20;


// Rounds toward minus infinity where C++ division truncates: floorDiv(-7, 2) is -3 minus 1, so -4;
// ceilDiv(7, 2) is -floorDiv(-7, 2), so 4.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// The stitch weight as the default stream format writes it ("0.1").
std::string formatWeight(double weight) {
  std::ostringstream text;
  text << weight;
  return text.str();
}

}  // namespace

int IlpModel::addVariable(Kind kind, int first, int second, double cost, bool placedInAdvance) {
  variables.push_back({first, second, kind, placedInAdvance});
  objective.push_back(cost);
  return (int)variables.size() - 1;
}

long IlpModel::nodeCount() const {
  return std::count_if(variables.begin(), variables.end(), [](const Variable& v) { return v.kind == Kind::Node; });
}

void IlpModel::addRow(const std::vector<Term>& rowTerms, Sense sense, int rhs) {
  rows.add(termCount(), sense, rhs);
  for (const Term& term : rowTerms) addTerm(term);
}

void IlpModel::addRow(std::initializer_list<Term> rowTerms, Sense sense, int rhs) {
  rows.add(termCount(), sense, rhs);
  for (const Term& term : rowTerms) addTerm(term);
}

void IlpModel::RowList::reserve(std::size_t count) {
  m_words.reserve(count);
  m_rhs.reserve(count);
}

void IlpModel::RowList::add(int firstTerm, Sense sense, int rhs) {
  vCheck(firstTerm >= 0, "IlpModel");
  // The term index fills the low bits, and the sense is one flag bit.
  m_words.push_back((std::uint32_t)firstTerm | (sense == Sense::AtMost ? kAtMostBit : 0));
  // Values above the marker and up to 127 fit in one byte: 1 is stored directly, while 200 goes to
  // m_wideRhs with the marker in its place. Rows are appended in index order, so m_wideRhs stays
  // sorted for wideRhs.
  const bool narrow = rhs > kWideRhs && rhs <= SCHAR_MAX;
  if (!narrow) m_wideRhs.emplace_back((int)m_rhs.size(), rhs);
  m_rhs.push_back(narrow ? (signed char)rhs : kWideRhs);
}

int IlpModel::RowList::wideRhs(int r) const {
  const auto found = std::lower_bound(m_wideRhs.begin(), m_wideRhs.end(), std::make_pair(r, INT_MIN));
  vCheck(found != m_wideRhs.end() && found->first == r, "IlpModel");
  return found->second;
}

void IlpModel::reserveTerms(std::size_t count) { m_terms.reserve(count); }

void IlpModel::addTerm(const Term& term) {
  vCheck(term.variable >= 0 && (std::uint32_t)term.variable <= kVariableBits, "IlpModel");
  std::uint32_t word = (std::uint32_t)term.variable;
  // Unit coefficients need no extra storage. Any other, such as 3, is kept with this term's index,
  // which termCount() gives before the push below, so the list stays sorted.
  if (term.coefficient == -1) {
    word |= kNegativeUnit;
  } else if (term.coefficient != 1) {
    word |= kWideCoefficient;
    m_wideCoefficients.emplace_back(termCount(), term.coefficient);
  }
  m_terms.push_back(word);
}

int IlpModel::wideCoefficient(int t) const {
  const auto found = std::lower_bound(m_wideCoefficients.begin(), m_wideCoefficients.end(), std::make_pair(t, INT_MIN));
  vCheck(found != m_wideCoefficients.end() && found->first == t, "IlpModel");
  return found->second;
}

std::string IlpModel::name(int variable) const {
  static const char kPrefix[] = {'c', 's', 'x', 'e', 'g'};
  const Variable& v = variables[variable];
  // The prefix is picked by the kind's position in its enumeration, so kPrefix must follow that
  // order; the second index is appended only when it is not negative.
  std::string text(1, kPrefix[(int)v.kind]);
  text += '_' + std::to_string(v.first);
  if (v.second >= 0) text += '_' + std::to_string(v.second);
  return text;
}

std::string IlpModel::rowText(int row) const {
  const Row& r = rows[row];
  std::string text;
  bool first = true;
  for (const Term& term : termsOf(row)) {
    // Only a negative first term gets a sign: terms 1 p and -2 q, AtMost 0, give " p - 2 q <= 0"
    // with its leading space.
    if (!first || term.coefficient < 0) text += term.coefficient < 0 ? " -" : " +";
    first = false;
    if (std::abs(term.coefficient) != 1) text += ' ' + std::to_string(std::abs(term.coefficient));
    text += ' ' + name(term.variable);
  }
  text += r.sense() == Sense::AtMost ? " <= " : " >= ";
  return text + std::to_string(r.rhs());
}

void IlpModel::writeLp(std::ostream& out) const {
  out << "Minimize\nobj: ";
  // Only conflict and stitch variables enter the objective; the other kinds appear only under
  // bounds and binaries.
  for (int v = 0; v < (int)variables.size(); ++v) {
    // Conflicts are written without their unit coefficient, stitches always with their weight.
    if (variables[v].kind == Kind::Conflict) out << " + " << name(v) << " \n";
    if (variables[v].kind == Kind::Stitch) out << " + " << formatWeight(objective[v]) << ' ' << name(v) << " \n";
  }
  out << "Subject To\n";
  for (int r = 0; r < (int)rows.size(); ++r) out << rowText(r) << '\n';
  out << "Bounds\n";
  for (int v = 0; v < (int)variables.size(); ++v) out << " 0 <= " << name(v) << " <= 1\n";
  out << "Binaries\n";
  for (int v = 0; v < (int)variables.size(); ++v) out << ' ' << name(v) << '\n';
  out << "End\n";
}

int IlpModel::stageOf(Kind kind) {
  switch (kind) {
    case Kind::Node:
    case Kind::Cut:
      return 0;
    case Kind::Cycle:
      return 1;
    default:
      return 2;
  }
}

int IlpModel::rowStage(int row) const {
  int stage = 0;
  // A row's stage is the latest stage among its variables, and 0 for a row without terms.
  for (const Term& term : termsOf(row)) stage = std::max(stage, stageOf(variables[term.variable].kind));
  return stage;
}

int IlpModel::rowActivity(int row, const std::vector<int>& values) const {
  int activity = 0;
  for (const Term& term : termsOf(row)) activity += term.coefficient * values[term.variable];
  return activity;
}

bool IlpModel::rowHolds(int row, const std::vector<int>& values) const {
  const int activity = rowActivity(row, values);
  return rows[row].sense() == Sense::AtMost ? activity <= rows[row].rhs() : activity >= rows[row].rhs();
}

void IlpModel::completeAuxiliaries(std::vector<int>& values) const {
  // The values vector must already hold every stage 0 value. Stages 1 and 2 are filled in order,
  // so stage 2 rows read the cycle values just set.
  std::vector<int> lower(variables.size(), 0), upper(variables.size(), 1);
  for (int stage = 1; stage <= 2; ++stage) {
    for (int r = 0; r < (int)rows.size(); ++r) {
      const Row& row = rows[r];
      int own = -1, ownCount = 0, rest = 0;
      for (int t = row.firstTerm(), end = termEnd(r); t < end; ++t) {
        const Term term = this->term(t);
        const int s = stageOf(variables[term.variable].kind);
        // A variable of a later stage leaves the row undecided for this stage.
        if (s > stage) ownCount = 2;  // a row of a later stage
        if (s == stage) {
          own = t;
          ++ownCount;
        } else {
          rest += term.coefficient * values[term.variable];
        }
      }
      // Only a row with exactly one variable of this stage and none later bounds that variable.
      if (ownCount != 1) continue;
      const int a = term(own).coefficient, v = term(own).variable, room = row.rhs() - rest;
      // a*v <= room, or a*v >= room.
      if ((row.sense() == Sense::AtMost) == (a > 0)) {
        upper[v] = std::min(upper[v], floorDiv(room, a));
      } else {
        lower[v] = std::max(lower[v], ceilDiv(room, a));
      }
    }
    for (int v = 0; v < (int)variables.size(); ++v) {
      // Each variable of the stage takes the smallest value its lower bounds allow, capped at 1.
      if (stageOf(variables[v].kind) == stage) values[v] = std::min(lower[v], 1);
    }
  }
}

int IlpModel::firstViolatedRow(const std::vector<int>& values) const {
  for (int r = 0; r < (int)rows.size(); ++r) {
    if (!rowHolds(r, values)) return r;
  }
  return -1;
}

double IlpModel::objectiveValue(const std::vector<int>& values) const {
  double sum = 0.0;
  for (int v = 0; v < (int)variables.size(); ++v) sum += objective[v] * values[v];
  return sum;
}

double IlpModel::lowestObjective() const {
  double sum = 0.0;
  // No 0/1 assignment can score below this, since each variable adds at least min(cost, 0).
  for (double cost : objective) sum += std::min(cost, 0.0);
  return sum;
}

void IlpModel::writeLpFile(const std::string& path) const {
  const int fd = vLib::createWorkingFile(path, 0644);
  if (fd < 0) throw runError(msg::kCannotWriteModel, std::filesystem::path(path).filename().c_str());
  vLib::FdOutputBuffer file(fd, kWriteBufferSize);
  std::ostream out(&file);
  writeLp(out);
  // Flushing asks the buffer to write what it holds, so a failed write shows in out.fail(), which
  // is checked together with the result of close.
  out.flush();
  if (!file.close() || out.fail()) throw runError(msg::kCannotWriteModel, std::filesystem::path(path).filename().c_str());
}
