#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/Kerfel_Orvane13.h"
#include "run/messages.h"
#include "solvers/vLibGurobi.h"

namespace {
// The solver's files have fixed names in the working directory: one run at a time there.
void claimWorkingDirectory() {
  int holder = 0;
  switch (vLib::lockWorkingDirectory(holder)) {
    case vLib::LockResult::kLocked:
      return;
    case vLib::LockResult::kHeld:
      std::printf(msg::kWorkDirInUse, holder, vLib::lockFileName);
      break;
    case vLib::LockResult::kFailed:
      std::printf(msg::kCannotLock, vLib::lockFileName, std::strerror(errno));
      break;
  }
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  // The run object lives as long as the process; its state is never torn down piecemeal.
  Kerfel_Orvane13* kerfel = new Kerfel_Orvane13();
  kerfel->printWelcome();
  if (!kerfel->parseParameters(argc, argv)) {
    kerfel->printUsage();
    std::exit(kerfel->m_bHelpAsked ? 0 : 1);
  }
  claimWorkingDirectory();
  kerfel->checkOutputPaths();
  kerfel->readAll();
  kerfel->solve();
  return 0;
}
