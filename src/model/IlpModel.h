#pragma once
// The 0-1 integer program of one component, held in memory: variables in the order of the
// LP file's Bounds section, the objective, and the rows in the order of its Subject To section.
// The LP text is written from it, the in-process solver searches it, and the result check
// evaluates it, so all three see the same model.
#include <initializer_list>
#include <ostream>
#include <string>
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
  // The terms of one row.
  struct TermRange {
    const Term* first;
    const Term* last;
    const Term* begin() const { return first; }
    const Term* end() const { return last; }
    int size() const { return (int)(last - first); }
    const Term& operator[](int k) const { return first[k]; }
  };

  std::vector<Variable> variables;
  std::vector<double> objective;  // per variable
  std::vector<Term> terms;        // of all rows, row after row
  std::vector<Row> rows;

  int addVariable(Kind kind, int first, int second = -1, double cost = 0.0, bool placedInAdvance = false);
  void addRow(const std::vector<Term>& rowTerms, Sense sense, int rhs);
  void addRow(std::initializer_list<Term> rowTerms, Sense sense, int rhs);  // without a heap copy

  int termEnd(int row) const { return row + 1 < (int)rows.size() ? rows[row + 1].firstTerm() : (int)terms.size(); }
  TermRange termsOf(int row) const { return {terms.data() + rows[row].firstTerm(), terms.data() + termEnd(row)}; }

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
};
