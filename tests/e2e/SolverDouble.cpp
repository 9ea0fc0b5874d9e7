/*
 * Builds a directory whose gurobi.sh links to the capture script, then reads back what that script
 * leaves there: the count file and the models file, split at its separator lines.
 */
#include "e2e/SolverDouble.h"

#include <filesystem>

SolverDouble::SolverDouble() {
  std::filesystem::create_symlink(std::string(KERFEL_SOURCE_DIR) + "/tests/e2e/capture-gurobi.sh",
                                  m_dir.file("gurobi.sh"));
}

std::string SolverDouble::models() const { return readFile(m_dir.file("models.lp")); }

int SolverDouble::modelCount() const {
  const std::string count = readFile(m_dir.file("count"));
  // No count file yet means no model was given.
  return count.empty() ? 0 : std::stoi(count);
}

std::string SolverDouble::model(int n) const {
  // A line end in front, so that every separator line is found as "\n" + separator.
  const std::string all = "\n" + models();
  const std::string separator = modelSeparator(n);
  const std::size_t at = all.find("\n" + separator);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + 1 + separator.size();
  // The search starts at begin - 1 so that the line end closing model n's last line can match; the
  // text returned keeps that line end.
  const std::size_t next = all.find("\n" + modelSeparator(n + 1), begin - 1);
  return all.substr(begin, next == std::string::npos ? std::string::npos : next + 1 - begin);
}

std::string modelSeparator(int n) { return "\\ model " + std::to_string(n) + "\n"; }
