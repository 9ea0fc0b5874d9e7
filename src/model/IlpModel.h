#pragma once
// The 0-1 integer program of one component, held in memory: variables in the order of the
// LP file's Bounds section, the objective, and the rows in the order of its Subject To section.
// The LP text is written from it, the in-process solver searches it, and the result check
// evaluates it, so all three see the same model.
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct IlpModel {
  // c_i_j (a conflict), s_i_j (a stitch), x_k (a node's mask), e_l (an end-cut), g_m (a cycle).
  enum class Kind : char { Conflict, Stitch, Node, Cut, Cycle };
  enum class Sense : char { AtMost, AtLeast };

  struct Variable {
    int first;   // i of a pair, k, l or m
    int second;  // j of a pair; -1 otherwise
    Kind kind;
    bool placedInAdvance;  // an end-cut marked placed before solving; it stays placed
  };
  struct Term {
    int variable;
    int coefficient;
  };
  // A row's terms run from its first term to the next row's first (the last row's to the end of
  // the terms); its first term and its sense share one word, so that a row takes 8 bytes: the
  // models of large components hold millions of rows.
  class Row {
   public:
    Row(int firstTerm, Sense sense, int rhs)
        : m_firstTerm((unsigned)firstTerm), m_atMost(sense == Sense::AtMost), m_rhs(rhs) {}
    int firstTerm() const { return (int)m_firstTerm; }
    Sense sense() const { return m_atMost ? Sense::AtMost : Sense::AtLeast; }
    int rhs() const { return m_rhs; }

   private:
    unsigned m_firstTerm : 31;  // a term index is a non-negative int: 31 bits hold every one
    unsigned m_atMost : 1;
    int m_rhs;
  };
  // The terms of one row, read one at a time.
  class TermIterator {
   public:
    TermIterator(const IlpModel& model, int term) : m_model(&model), m_term(term) {}
    Term operator*() const { return m_model->term(m_term); }
    TermIterator& operator++() {
      ++m_term;
      return *this;
    }
    bool operator!=(const TermIterator& other) const { return m_term != other.m_term; }

   private:
    const IlpModel* m_model;
    int m_term;
  };
  struct TermRange {
    const IlpModel& model;
    int first;
    int last;
    TermIterator begin() const { return {model, first}; }
    TermIterator end() const { return {model, last}; }
    int size() const { return last - first; }
    Term operator[](int k) const { return model.term(first + k); }
  };

  std::vector<Variable> variables;
  std::vector<double> objective;  // per variable
  std::vector<Row> rows;

  int addVariable(Kind kind, int first, int second = -1, double cost = 0.0, bool placedInAdvance = false);
  void addRow(const std::vector<Term>& rowTerms, Sense sense, int rhs);
  void addRow(std::initializer_list<Term> rowTerms, Sense sense, int rhs);  // without a heap copy

  void reserveTerms(std::size_t count);
  int termCount() const { return (int)m_termVariables.size(); }
  Term term(int t) const {
    const int coefficient = m_termCoefficients[t];
    return {m_termVariables[t], coefficient != kWideCoefficient ? coefficient : wideCoefficient(t)};
  }
  int termEnd(int row) const { return row + 1 < (int)rows.size() ? rows[row + 1].firstTerm() : termCount(); }
  TermRange termsOf(int row) const { return {*this, rows[row].firstTerm(), termEnd(row)}; }

  long nodeCount() const;  // x_ variables
  std::string name(int variable) const;
  std::string rowText(int row) const;  // as the LP file writes it, without the line end
  void writeLp(std::ostream& out) const;
  // Writes the LP text to the file at path; a file that cannot be written ends the run.
  void writeLpFile(const std::string& path) const;

  // The stage in which a variable gets its value from a solution: masks and end-cuts first,
  // then cycle values from the end-cuts, then conflict and stitch values from all of those.
  static int stageOf(Kind kind);
  int rowStage(int row) const;
  int rowActivity(int row, const std::vector<int>& values) const;
  bool rowHolds(int row, const std::vector<int>& values) const;

  // Given values of the masks and end-cuts, sets every other variable to the smallest 0-1
  // value its rows allow once the earlier stages are set (clipped to 0..1 when none does).
  void completeAuxiliaries(std::vector<int>& values) const;
  int firstViolatedRow(const std::vector<int>& values) const;  // -1 when every row holds
  double objectiveValue(const std::vector<int>& values) const;
  // The least objective any 0-1 values reach: the sum of the negative costs.
  double lowestObjective() const;

 private:
  // The terms of all rows, row after row, as a variable and a coefficient of one byte each:
  // large models hold tens of millions of terms, almost all with coefficient 1 or -1. A
  // coefficient that does not fit in a byte is kept aside by its term's number and marked.
  static constexpr signed char kWideCoefficient = -128;
  void addTerm(const Term& term);
  int wideCoefficient(int t) const;

  std::vector<int> m_termVariables;
  std::vector<signed char> m_termCoefficients;
  std::vector<std::pair<int, int>> m_wideCoefficients;  // term number, coefficient; by term number
};
