// The command-line program: one run of the library on the process's arguments. Errors of the
// run come back as RunError; only here are they printed and turned into the exit status.
#include <cstdio>
#include <new>

#include "run/Kerfel_Orvane13.h"
#include "run/MemoryLimit.h"
#include "run/ProgramStart.h"
#include "run/RunError.h"
#include "run/messages.h"

namespace {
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
  mergeFreedBlocksAtOnce();
  // The run's records are left to the end of the process, which takes their memory back at once:
  // freeing millions of them one by one takes a second on a large layout. The static pointer
  // keeps them reachable, so leak checkers see no leak.
  static Kerfel_Orvane13* const driver = new Kerfel_Orvane13;
  Kerfel_Orvane13& kerfel = *driver;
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
