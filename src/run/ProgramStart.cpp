#include "run/ProgramStart.h"

#include <cerrno>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "run/Kerfel_Orvane13.h"
#include "run/MemoryLimit.h"
#include "run/RunError.h"
#include "run/messages.h"
#include "solvers/vLibGurobi.h"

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

int memoryLimitMegabytes(const Kerfel_Orvane13& kerfel) {
  return kerfel.m_maxMemoryMegabytes > 0 ? kerfel.m_maxMemoryMegabytes : (int)defaultMemoryLimitMegabytes();
}

// The graph stages free millions of small blocks; merging them all in the trim before the colour
// assignment took longer than merging each as it goes (about 0.6 s of 13 s on a 1M-wire layout).
void mergeFreedBlocksAtOnce() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}
