// The command-line program: one run of the library on the process's arguments. Errors of the
// run come back as RunError; only here are they printed and turned into the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "run/Kerfel_Orvane13.h"
#include "run/MemoryLimit.h"
#include "run/RunError.h"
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
      throw runError(msg::kWorkDirInUse, holder, vLib::lockFileName);
    case vLib::LockResult::kNotRegular:
      throw runError(msg::kWorkingFileNotRegular, vLib::lockFileName);
    case vLib::LockResult::kFailed:
      throw runError(msg::kCannotLock, vLib::lockFileName, std::strerror(errno));
  }
}

// "-maxmemory", or the machine's physical memory: a run that needs more ends with an error
// instead of swapping the machine to a halt or being killed without a word.
int memoryLimitMegabytes(const Kerfel_Orvane13& kerfel) {
  return kerfel.m_maxMemoryMegabytes > 0 ? kerfel.m_maxMemoryMegabytes : (int)physicalMemoryMegabytes();
}

int run(Kerfel_Orvane13& kerfel, int argc, char** argv) {
  if (!kerfel.acceptCommandLine(argc, argv)) return kerfel.m_bHelpAsked ? 0 : 1;
  limitMemory(memoryLimitMegabytes(kerfel));
  claimWorkingDirectory();
  kerfel.run();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Each line is seen as it is printed, also through a pipe or in a log file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Kerfel_Orvane13 kerfel;
  try {
    return run(kerfel, argc, argv);
  } catch (const RunError& error) {
    std::fputs(error.what(), stdout);
    return error.exitStatus();
  } catch (const std::bad_alloc&) {
    // The run has removed its result files already; what is left to do needs little memory.
    restoreMemoryLimit();
    std::fprintf(stdout, msg::kOutOfMemory, memoryLimitMegabytes(kerfel));
    return 1;
  }
}
