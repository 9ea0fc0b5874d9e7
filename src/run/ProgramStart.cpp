#include "run/ProgramStart.h"

#include <cerrno>
#include <cstring>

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
