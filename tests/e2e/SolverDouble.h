#pragma once
// A test double of the solver for whole runs: a directory holding gurobi.sh (a link to
// tests/e2e/capture-gurobi.sh) that keeps every model it is given and answers with every binary
// of the model at 0. Put dir() first on PATH when running kerfel.
#include <string>

#include "e2e/RunKerfel.h"

class SolverDouble {
 public:
  SolverDouble();
  const std::string& dir() const { return m_dir.path(); }
  // Every model given so far, in order, each after its line "\ model <n>" (n from 0).
  std::string models() const;
  int modelCount() const;
  // Model n, without its separator line; empty when there is none.
  std::string model(int n) const;

 private:
  TempDir m_dir;
};

// The separator line before model n in SolverDouble::models().
std::string modelSeparator(int n);
