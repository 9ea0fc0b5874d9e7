/*
 * Reads LP text into an IlpModel. Lexer cuts the text into tokens, with two of lookahead and the
 * line of each. LpParser reads the sections in a fixed order (Minimize, Subject To, optional
 * Bounds, Binaries, End), numbering variables as they first appear, then renumbers them by their
 * Binaries position when it builds the model. A text that breaks any rule throws LpSyntaxError
 * with its line and a short excerpt, and a file that cannot be read throws RunError.
 */
#include "model/LpReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "run/InputExcerpt.h"

namespace {

using Kind = IlpModel::Kind;
using Sense = IlpModel::Sense;

// The length limit passed to inputExcerpt for the quoted text in error messages.
constexpr std::size_t kExcerptLength = 30;
// A row's activity at 0-1 values stays within the sum of its coefficients' magnitudes; with
// the right-hand side it must fit the int arithmetic of the solvers.
constexpr long long kLargestRowMagnitude = INT_MAX / 2;

// The text from offset to the end of its line, quoted short and escaped.
std::string excerpt(std::string_view text, std::size_t offset) {
  std::size_t end = text.find('\n', offset);
  if (end == std::string_view::npos) end = text.size();
  return inputExcerpt(text.substr(offset, end - offset), kExcerptLength);
}

// text is a view into the lexer's text, so a token is only valid while that text lives; offset is
// where excerpts start.
struct Token {
  enum Type { kName, kNumber, kSign, kSense, kColon, kEndOfText };
  Type type;
  std::string_view text;
  int line;
  std::size_t offset;
};

// Characters that end a name; a backslash also starts a comment.
bool isOperator(char c) { return c == '+' || c == '-' || c == '<' || c == '>' || c == '=' || c == ':' || c == '\\'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts LP text into tokens, two of which can be looked at ahead.
class Lexer {
 public:
  // Both lookahead slots are filled up front, so peek(1) works from the first token on.
  explicit Lexer(std::string_view text) : m_text(text) {
    m_ahead[0] = scan();
    m_ahead[1] = scan();
  }
  const Token& peek(int ahead = 0) const { return m_ahead[ahead]; }
  // Once the text is used up, scan keeps returning kEndOfText, so taking past the end is harmless.
  Token take() {
    const Token taken = m_ahead[0];
    m_ahead[0] = m_ahead[1];
    m_ahead[1] = scan();
    return taken;
  }
  [[noreturn]] void fail(const Token& at, const std::string& what) const {
    throw LpSyntaxError(at.line, "line " + std::to_string(at.line) + ": " + what + " at \"" + excerpt(m_text, at.offset) + "\"");
  }

 private:
  Token scan() {
    skipBlanksAndComments();
    const std::size_t start = m_at;
    // The end of a text that ends its last line is on that line.
    if (m_at == m_text.size()) return {Token::kEndOfText, {}, m_line - (m_text.empty() || m_text.back() != '\n' ? 0 : 1), start};
    const char c = m_text[m_at];
    Token::Type type = Token::kName;
    if (c == '+' || c == '-') {
      type = Token::kSign;
      ++m_at;
    } else if (c == ':') {
      type = Token::kColon;
      ++m_at;
    } else if (c == '<' || c == '>' || c == '=') {
      type = Token::kSense;
      ++m_at;
      // "<=", ">=", "=<", "=>"
      if (m_at < m_text.size() && (c == '=' ? (m_text[m_at] == '<' || m_text[m_at] == '>') : m_text[m_at] == '=')) ++m_at;
    } else if (isDigit(c) || (c == '.' && m_at + 1 < m_text.size() && isDigit(m_text[m_at + 1]))) {
      type = Token::kNumber;
      scanNumber();
    } else {
      while (m_at < m_text.size() && !std::isspace((unsigned char)m_text[m_at]) && !isOperator(m_text[m_at])) ++m_at;
    }
    return {type, m_text.substr(start, m_at - start), m_line, start};
  }

  void scanNumber() {
    skipDigits();
    if (m_at < m_text.size() && m_text[m_at] == '.') {
      ++m_at;
      skipDigits();
    }
    // The exponent is taken only when digits follow: "1e5" is one number, while "3ex" is the
    // number "3" followed by the name "ex".
    if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
      std::size_t digits = m_at + 1;
      if (digits < m_text.size() && (m_text[digits] == '+' || m_text[digits] == '-')) ++digits;
      if (digits < m_text.size() && isDigit(m_text[digits])) {
        m_at = digits;
        skipDigits();
      }
    }
  }

  void skipDigits() {
    while (m_at < m_text.size() && isDigit(m_text[m_at])) ++m_at;
  }

  void skipBlanksAndComments() {
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (c == '\\') {
        while (m_at < m_text.size() && m_text[m_at] != '\n') ++m_at;
      } else if (std::isspace((unsigned char)c)) {
        m_line += c == '\n';
        ++m_at;
      } else {
        return;
      }
    }
  }

  std::string_view m_text;
  std::size_t m_at = 0;
  int m_line = 1;
  Token m_ahead[2];
};

// A decimal number without sign or leading zeros that fits an int.
bool parseIndex(std::string_view text, int& index) {
  // Rejects "" and leading zeros such as "07", so each index has one spelling; "0" itself is
  // accepted.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  long long value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return false;
    value = value * 10 + (c - '0');
    // Checked after every digit, so value stays far below the long long limit.
    if (value > INT_MAX) return false;
  }
  index = (int)value;
  return true;
}

// The variable a name of the writer stands for: c_i_j, s_i_j, x_k, e_l or g_m.
bool parseVariableName(std::string_view name, IlpModel::Variable& variable) {
  // Needs a letter, '_' and at least one more character. "c_3_5" reads as Conflict 3, 5, whereas
  // "c_3" (no second number) and "c_3_5_7" ("5_7" is no index) are rejected.
  if (name.size() < 3 || name[1] != '_') return false;
  const std::string_view numbers = name.substr(2);
  // placedInAdvance starts false, and this reader never sets it.
  variable = {0, -1, Kind::Node, false};
  switch (name[0]) {
    case 'c':
    case 's': {
      variable.kind = name[0] == 'c' ? Kind::Conflict : Kind::Stitch;
      const std::size_t split = numbers.find('_');
      return split != std::string_view::npos && parseIndex(numbers.substr(0, split), variable.first) &&
             parseIndex(numbers.substr(split + 1), variable.second);
    }
    case 'x':
    case 'e':
    case 'g':
      variable.kind = name[0] == 'x' ? Kind::Node : name[0] == 'e' ? Kind::Cut : Kind::Cycle;
      return parseIndex(numbers, variable.first);
    default:
      return false;
  }
}

// Case-insensitive comparison; word must be given in lower case, so "MINIMIZE" matches "minimize".
bool sameWord(std::string_view text, const char* word) {
  const std::size_t length = std::strlen(word);
  if (text.size() != length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    if (std::tolower((unsigned char)text[k]) != word[k]) return false;
  }
  return true;
}

// NaN fails the floor test and infinities fail the magnitude test.
bool isIntegral(double value) { return std::floor(value) == value && std::fabs(value) <= INT_MAX; }

const char* stageNames(int stage) { return stage == 1 ? "g_" : "c_ or s_"; }

// A variable as the text names it, numbered in order of first appearance.
struct NamedVariable {
  IlpModel::Variable variable;
  Token firstUse;
  // Set only from the objective; a variable without an objective term costs 0.
  double cost = 0.0;
  bool hasCost = false;
  // Stays -1 until Binaries lists the variable; build rejects any variable still at -1.
  int position = -1;  // in the Binaries section
  // Lets readRow catch a variable repeated in one row without keeping a set per row.
  int lastRow = -1;   // the last row that holds it
};

struct ReadTerm {
  // Where the term begins, so errors point at its sign.
  Token start;
  // Includes the sign: "- 2 x_3" gives -2.
  double coefficient;
  int variable;
};

class LpParser {
 public:
  explicit LpParser(std::string_view text) : m_lexer(text) {}

  IlpModel parse() {
    readObjective();
    readRows();
    readBounds();
    readBinaries();
    readEnd();
    return build();
  }

 private:
  bool atKeyword(const char* word) const {
    return m_lexer.peek().type == Token::kName && sameWord(m_lexer.peek().text, word);
  }

  void expectKeyword(const char* word, const char* shown) {
    if (!atKeyword(word)) m_lexer.fail(m_lexer.peek(), std::string("expected ") + shown);
    m_lexer.take();
  }

  void skipLabel() {
    // peek(1) tells a label "name :" apart from a term that begins with a name.
    if (m_lexer.peek().type == Token::kName && m_lexer.peek(1).type == Token::kColon) {
      m_lexer.take();
      m_lexer.take();
    }
  }

  int variableOf(const Token& name) {
    if (name.type != Token::kName) m_lexer.fail(name, "expected a variable name");
    // Lookup is by exact text, so every spelling of a name maps to one entry.
    const auto found = m_index.find(name.text);
    if (found != m_index.end()) return found->second;
    NamedVariable named{{}, name};
    if (!parseVariableName(name.text, named.variable))
      m_lexer.fail(name, "expected a variable named c_i_j, s_i_j, x_k, e_l or g_m");
    m_variables.push_back(named);
    return m_index[name.text] = (int)m_variables.size() - 1;
  }

  double numberOf(const Token& number) {
    if (number.type != Token::kNumber) m_lexer.fail(number, "expected a number");
    // Copied because a string_view is not null-terminated; the lexer's number form makes the whole
    // token parse.
    return std::strtod(std::string(number.text).c_str(), nullptr);
  }

  // [sign] [number] name; the sign may be left out before the first term only.
  ReadTerm readTerm(bool first) {
    // A first term without a sign counts as positive; a missing name after the number fails in
    // variableOf.
    const Token start = m_lexer.peek();
    double sign = 1.0;
    if (start.type == Token::kSign) {
      sign = m_lexer.take().text == "-" ? -1.0 : 1.0;
    } else if (!first) {
      m_lexer.fail(start, "expected + or -");
    }
    double coefficient = 1.0;
    if (m_lexer.peek().type == Token::kNumber) coefficient = numberOf(m_lexer.take());
    return {start, sign * coefficient, variableOf(m_lexer.take())};
  }

  void readObjective() {
    expectKeyword("minimize", "Minimize");
    skipLabel();
    // The objective may be empty. At the end of the text readTerm fails, so the loop cannot run
    // forever.
    for (bool first = true; !atKeyword("subject"); first = false) {
      const ReadTerm term = readTerm(first);
      NamedVariable& named = m_variables[term.variable];
      // Only c_ and s_ take costs; each cost must be non-negative and appear once.
      if (named.variable.kind != Kind::Conflict && named.variable.kind != Kind::Stitch)
        m_lexer.fail(term.start, "a cost on a variable other than c_ or s_");
      if (term.coefficient < 0) m_lexer.fail(term.start, "a negative cost");
      if (named.hasCost) m_lexer.fail(term.start, "a variable twice in the objective");
      named.cost = term.coefficient;
      named.hasCost = true;
    }
    // Takes "subject", then requires "to".
    m_lexer.take();
    expectKeyword("to", "Subject To");
  }

  void readRows() {
    while (!atKeyword("bounds") && !atKeyword("binaries") && !atKeyword("end")) readRow();
  }

  void readRow() {
    skipLabel();
    const Token start = m_lexer.peek();
    const int row = (int)m_rows.size();
    const int firstTerm = (int)m_terms.size();
    long long magnitude = 0;
    // Terms run up to the sense token.
    for (bool first = true; m_lexer.peek().type != Token::kSense; first = false) {
      const ReadTerm term = readTerm(first);
      if (!isIntegral(term.coefficient)) m_lexer.fail(term.start, "a row coefficient that is not an integer");
      NamedVariable& named = m_variables[term.variable];
      // The solvers give these their smallest value the rows allow, which needs unit coefficients.
      if (IlpModel::stageOf(named.variable.kind) > 0 && std::fabs(term.coefficient) != 1)
        m_lexer.fail(term.start, "a c_, s_ or g_ variable with a coefficient other than 1 or -1");
      if (named.lastRow == row) m_lexer.fail(term.start, "a variable twice in one row");
      named.lastRow = row;
      // The sum of coefficient magnitudes: coefficients 3 and -5 add 8. The cast to int cannot
      // overflow because isIntegral bounded the value.
      magnitude += (long long)std::fabs(term.coefficient);
      if (magnitude > kLargestRowMagnitude) m_lexer.fail(term.start, "row coefficients too large");
      // Terms keep the parser's numbering until build.
      m_terms.push_back({term.variable, (int)term.coefficient});
    }
    // A row such as "r1: <= 1" is rejected.
    if ((int)m_terms.size() == firstTerm) m_lexer.fail(start, "a row without terms");
    const Sense sense = readSense();
    const int rhs = readRightHandSide(magnitude);
    m_rows.emplace_back(firstTerm, sense, rhs);
    requireOneVariableOfLatestStage(start, firstTerm);
  }

  Sense readSense() {
    const Token sense = m_lexer.take();
    // Strict senses are read as their non-strict forms; a lone "=" is rejected.
    if (sense.text == "<=" || sense.text == "=<" || sense.text == "<") return Sense::AtMost;
    if (sense.text == ">=" || sense.text == "=>" || sense.text == ">") return Sense::AtLeast;
    m_lexer.fail(sense, "expected <= or >=");
  }

  int readRightHandSide(long long magnitude) {
    const Token start = m_lexer.peek();
    double sign = 1.0;
    // The right-hand side may carry one sign: "- 2" gives -2.
    if (start.type == Token::kSign) sign = m_lexer.take().text == "-" ? -1.0 : 1.0;
    const Token number = m_lexer.take();
    if (number.type != Token::kNumber) m_lexer.fail(start, "expected an integer right-hand side");
    const double rhs = sign * numberOf(number);
    if (!isIntegral(rhs)) m_lexer.fail(start, "expected an integer right-hand side");
    // The right-hand side's magnitude counts toward the same limit as the coefficients.
    if (magnitude + (long long)std::fabs(rhs) > kLargestRowMagnitude) m_lexer.fail(start, "row coefficients too large");
    return (int)rhs;
  }

  // The in-process solvers give a cycle, conflict or stitch variable its value from the rows
  // in which it is the only variable of the row's latest stage. The row is the last read, its
  // terms from firstTerm on.
  void requireOneVariableOfLatestStage(const Token& start, int firstTerm) {
    // For example x_1 + x_2 - c_1_2 - g_0 <= 1 passes, with c_1_2 alone in the latest stage. A row
    // holding both c_1_2 and c_3_4 fails with a count of 2. A row of only x_ and e_ variables has
    // latest 0 and is not checked.
    int latest = 0, count = 0;
    for (int t = firstTerm; t < (int)m_terms.size(); ++t) {
      const int stage = IlpModel::stageOf(m_variables[m_terms[t].variable].variable.kind);
      // A later stage restarts the count, so only variables of the final latest stage are counted.
      if (stage > latest) count = 0;
      latest = std::max(latest, stage);
      count += stage == latest;
    }
    if (latest > 0 && count != 1)
      m_lexer.fail(start, "a row with " + std::to_string(count) + " " + stageNames(latest) +
                              " variables; the model's rows have one");
  }

  // Only 0 <= name <= 1: every variable is binary.
  void readBounds() {
    // Bounds are optional. Each entry must read exactly "0 <= name <= 1", and it can be a name's
    // first use.
    if (!atKeyword("bounds")) return;
    m_lexer.take();
    while (!atKeyword("binaries") && !atKeyword("end")) {
      const Token start = m_lexer.peek();
      // Short-circuits, so a malformed entry stops at its first wrong token.
      const bool shaped = takeNumber(0.0) && takeAtMost() && m_lexer.peek().type == Token::kName;
      if (shaped) variableOf(m_lexer.take());
      if (!shaped || !takeAtMost() || !takeNumber(1.0)) m_lexer.fail(start, "expected a bound 0 <= name <= 1");
    }
  }

  bool takeNumber(double value) {
    if (m_lexer.peek().type != Token::kNumber) return false;
    return numberOf(m_lexer.take()) == value;
  }

  bool takeAtMost() {
    if (m_lexer.peek().type != Token::kSense) return false;
    const std::string_view sense = m_lexer.take().text;
    return sense == "<=" || sense == "=<" || sense == "<";
  }

  void readBinaries() {
    // Binaries is required: a variable's position in it becomes its number in the model.
    expectKeyword("binaries", "Binaries");
    while (!atKeyword("end")) {
      const Token name = m_lexer.take();
      // Without this check a missing End would loop forever on kEndOfText.
      if (name.type == Token::kEndOfText) m_lexer.fail(name, "expected End");
      NamedVariable& named = m_variables[variableOf(name)];
      if (named.position >= 0) m_lexer.fail(name, "a variable listed twice in Binaries");
      // For example "x_0 c_0_1" makes x_0 variable 0 and c_0_1 variable 1.
      named.position = m_binaryCount++;
    }
  }

  void readEnd() {
    expectKeyword("end", "End");
    // Nothing but blanks and comments may follow End.
    if (m_lexer.peek().type != Token::kEndOfText) m_lexer.fail(m_lexer.peek(), "text after End");
  }

  IlpModel build() {
    // Each variable has a distinct position below m_binaryCount, and every variable must have one.
    // The order is therefore filled completely, one parser index per slot.
    std::vector<int> order(m_binaryCount);
    for (int v = 0; v < (int)m_variables.size(); ++v) {
      if (m_variables[v].position < 0) m_lexer.fail(m_variables[v].firstUse, "a variable not listed in Binaries");
      order[m_variables[v].position] = v;
    }
    requirePairsOfMasks();
    IlpModel model;
    model.variables.reserve(order.size());
    for (const int v : order) {
      const IlpModel::Variable& variable = m_variables[v].variable;
      model.addVariable(variable.kind, variable.first, variable.second, m_variables[v].cost);
    }
    model.reserveTerms(m_terms.size());
    model.rows.reserve(m_rows.size());
    std::vector<IlpModel::Term> rowTerms;
    for (int r = 0; r < (int)m_rows.size(); ++r) {
      // Terms are renumbered from parser indices to Binaries positions as the model is built.
      const int end = r + 1 < (int)m_rows.size() ? m_rows[r + 1].firstTerm() : (int)m_terms.size();
      rowTerms.clear();
      for (int t = m_rows[r].firstTerm(); t < end; ++t) {
        rowTerms.push_back({m_variables[m_terms[t].variable].position, m_terms[t].coefficient});
      }
      model.addRow(rowTerms, m_rows[r].sense(), m_rows[r].rhs());
    }
    return model;
  }

  // A conflict or stitch pair relates two masks of the model.
  void requirePairsOfMasks() {
    // A c_i_j needs x_i and x_j to appear anywhere in the text: in the objective, a row, Bounds or
    // Binaries. A c_2_5 seen alongside x_2 but no x_5 fails.
    std::unordered_set<int> nodes;
    for (const NamedVariable& named : m_variables) {
      if (named.variable.kind == Kind::Node) nodes.insert(named.variable.first);
    }
    for (const NamedVariable& named : m_variables) {
      const Kind kind = named.variable.kind;
      if ((kind == Kind::Conflict || kind == Kind::Stitch) &&
          (!nodes.count(named.variable.first) || !nodes.count(named.variable.second)))
        m_lexer.fail(named.firstUse, "a pair of masks x_i and x_j that are not both variables of the model");
    }
  }

  Lexer m_lexer;
  std::vector<NamedVariable> m_variables;
  // Keys are views into the text given to the constructor, so that text must outlive the parser.
  std::unordered_map<std::string_view, int> m_index;
  std::vector<IlpModel::Term> m_terms;  // variables numbered in order of appearance until build()
  std::vector<IlpModel::Row> m_rows;
  int m_binaryCount = 0;
};

}  // namespace

IlpModel readLp(std::string_view text) { return LpParser(text).parse(); }

IlpModel readLpFile(const std::string& path) {
  // Binary mode reads the bytes unchanged; the lexer counts lines from '\n'.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  if (file != nullptr) {
    char buffer[1 << 16];
    // Reads in 64 KiB chunks until fread returns nothing, at end of file or on an error.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  }
  const bool failed = file == nullptr || std::ferror(file);
  // errno is saved before fclose can change it; after a failed fopen it holds that call's error.
  const int error = errno;
  if (file != nullptr) std::fclose(file);
  if (failed) throw RunError("cannot read the model file " + path + ": " + std::strerror(error));
  return readLp(text);
}
