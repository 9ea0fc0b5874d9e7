#pragma once
// Reads a component's model back from LP text of the kind IlpModel::writeLp writes: Minimize
// with costs on conflict and stitch variables, Subject To with integer rows (<= or >=),
// Bounds of the form 0 <= name <= 1, Binaries listing every variable, End. Variables are named
// as the writer names them (c_i_j, s_i_j, x_k, e_l, g_m) and take the order of the Binaries
// section; "\" starts a comment. Every row of a cycle, conflict or stitch variable holds exactly
// one variable of its latest stage and the pairs name masks of the model, as the in-process
// solvers need. End-cuts placed in advance do not show in the text: every end-cut is read as free.
#include <string>
#include <string_view>

#include "model/IlpModel.h"
#include "run/RunError.h"

// Text outside the subset: the line it is on and, in the message, a short excerpt from there.
class LpSyntaxError : public RunError {
 public:
  LpSyntaxError(int line, const std::string& message) : RunError(message), m_line(line) {}
  int line() const { return m_line; }

 private:
  int m_line;
};

// Throws LpSyntaxError.
IlpModel readLp(std::string_view text);
// Throws RunError when the file cannot be read, LpSyntaxError when its text is outside the subset.
IlpModel readLpFile(const std::string& path);
