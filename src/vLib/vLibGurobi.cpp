#include "vLib/vLibGurobi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vLib {
const std::string inIlpName = "problem.lp";
const std::string outIlpName = "problem.sol";

namespace {
const char* const kShellScript = "rungrb.csh";
const char* const kSolverScript = "rungrb.grb";
const char* const kSolverLog = "gurobi.log";

// Writes the file only when it cannot be opened for reading; an existing one is used as it is.
void writeIfAbsent(const char* name, const std::string& text) {
  if (std::ifstream(name)) return;
  std::ofstream(name, std::ios::out | std::ios::trunc) << text;
}

void makeExecutable(const char* name) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(name, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ignored);
}

void removeFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove_all(name, ignored);
}
}  // namespace

std::string getInIlpName() { return inIlpName; }
std::string getOutIlpName() { return outIlpName; }

void prepareGurobi() {
  writeIfAbsent(kShellScript, "#!/bin/csh -f\ngurobi.sh ./rungrb.grb\n");
  writeIfAbsent(kSolverScript, "from gurobipy import *\nm = read(\"" + inIlpName + "\");\nm.optimize();\nm.write(\"" +
                                   outIlpName + "\");\nquit\n");
  makeExecutable(kShellScript);
  makeExecutable(kSolverScript);
}

bool solveGurobi(bool quiet) {
  if (!std::ifstream(inIlpName)) return false;
  // A run that writes no solution must not leave the previous component's answer to be read.
  removeFile(outIlpName);
  // The solver never prints lines starting with "@@", so the filter keeps its console quiet.
  const std::string command = std::string("./") + kShellScript + (quiet ? " | grep '^@@'" : "");
  std::fflush(stdout);
  // The exit status is not examined: success is judged by the solution file, read next.
  [[maybe_unused]] const int status = std::system(command.c_str());
  return true;
}

void cleanupGurobi() {
  removeFile(kShellScript);
  removeFile(kSolverScript);
  removeFile(kSolverLog);
  removeFile(inIlpName);
  removeFile(outIlpName);
}
}  // namespace vLib
