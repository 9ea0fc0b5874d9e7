#pragma once
// The 0-1 integer program of one component, held in memory: variables in the order of the
// LP file's Bounds section, the objective, and the rows in the order of its Subject To section.
// The LP text is written from it, the in-process solver searches it, and the result check
// evaluates it, so all three see the same model.
#include <cstdint>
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
  // the terms). The model keeps its rows packed (RowList): those of large components run to
  // millions.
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
  // The rows in 5 bytes each: a row's first term and its sense in one word, its right-hand side
  // in a byte; one that does not fit in a byte is kept aside by its row's number and marked.
  class RowList {
   public:
    std::size_t size() const { return m_words.size(); }
    void reserve(std::size_t count);
    int firstTerm(int r) const { return (int)(m_words[r] & kFirstTermBits); }
    Row operator[](int r) const {
      const Sense sense = (m_words[r] & kAtMostBit) != 0 ? Sense::AtMost : Sense::AtLeast;
      const int rhs = m_rhs[r] != kWideRhs ? m_rhs[r] : wideRhs(r);
      return Row(firstTerm(r), sense, rhs);
    }
    void add(int firstTerm, Sense sense, int rhs);

   private:
    static constexpr std::uint32_t kAtMostBit = 1u << 31;
    static constexpr std::uint32_t kFirstTermBits = kAtMostBit - 1;
    static constexpr signed char kWideRhs = -128;
    int wideRhs(int r) const;

    std::vector<std::uint32_t> m_words;
    std::vector<signed char> m_rhs;
    std::vector<std::pair<int, int>> m_wideRhs;  // row number, right-hand side; by row number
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
  RowList rows;

  int addVariable(Kind kind, int first, int second = -1, double cost = 0.0, bool placedInAdvance = false);
  void addRow(const std::vector<Term>& rowTerms, Sense sense, int rhs);
  void addRow(std::initializer_list<Term> rowTerms, Sense sense, int rhs);  // without a heap copy

  void reserveTerms(std::size_t count);
  int termCount() const { return (int)m_terms.size(); }
  Term term(int t) const {
    const std::uint32_t word = m_terms[t];
    const int variable = (int)(word & kVariableBits);
    if (word < kNegativeUnit) return {variable, 1};
    return {variable, word < kWideCoefficient ? -1 : wideCoefficient(t)};
  }
  int termEnd(int row) const { return row + 1 < (int)rows.size() ? rows.firstTerm(row + 1) : termCount(); }
  TermRange termsOf(int row) const { return {*this, rows.firstTerm(row), termEnd(row)}; }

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
  // The terms of all rows, row after row, one word each: large models hold tens of millions of
  // terms, almost all with coefficient 1 or -1. The low 30 bits hold the variable, the two top
  // bits the coefficient: 1, -1, or another one kept aside by its term's number.
  static constexpr std::uint32_t kVariableBits = (1u << 30) - 1;
  static constexpr std::uint32_t kNegativeUnit = 2u << 30;
  static constexpr std::uint32_t kWideCoefficient = 3u << 30;
  void addTerm(const Term& term);
  int wideCoefficient(int t) const;

  std::vector<std::uint32_t> m_terms;
  std::vector<std::pair<int, int>> m_wideCoefficients;  // term number, coefficient; by term number
};
