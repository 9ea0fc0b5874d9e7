#include "mpi/MpiProgram.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <exception>

#include "mpi/Failures.h"
#include "mpi/MpiKerfel.h"
#include "mpi/Ranks.h"
#include "run/MemoryLimit.h"
#include "run/ProgramStart.h"
#include "run/messages.h"
#include "run/vLibTimer.h"

namespace {

// What a rank did, for the line it gets at the end of the run.
struct RankFigures {
  std::int32_t wires;
  std::int32_t wiresHeld;
  std::int32_t componentsHeld;
  std::int32_t wiresBuilt;
  std::int32_t components;
  double seconds;
  long long peakMegabytes;
  long long bytesSent;
};

long long peakMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return (long long)usage.ru_maxrss / 1024;
}

void printRankLines(const MpiKerfel& kerfel, Ranks& ranks, double startTime) {
  const RankFigures mine{kerfel.wiresRead(), kerfel.regional().wiresHeld, kerfel.regional().componentsHeld,
                         kerfel.wiresBuilt(), kerfel.componentsSolved(), vLib::wallTime() - startTime, peakMegabytes(), ranks.bytesSent()};
  const std::vector<RankFigures> all = gatherValues(ranks, mine);
  if (!ranks.isFirst()) return;
  for (int r = 0; r < (int)all.size(); ++r) {
    std::fprintf(kerfel.m_out, msg::kRankFigures, r, all[r].wires, all[r].wiresHeld, all[r].componentsHeld,
                 all[r].wiresBuilt, all[r].components, all[r].seconds, all[r].peakMegabytes, all[r].bytesSent);
  }
}

int runKerfel(MpiKerfel& kerfel, Ranks& ranks, int argc, char** argv, double startTime) {
  if (!kerfel.acceptCommandLine(argc, argv)) return kerfel.m_bHelpAsked ? 0 : 1;
  kerfel.keepOtherRanksQuiet();
  limitMemory(memoryLimitMegabytes(kerfel));
  // Rank 0 claims the working directory; the other ranks keep the solver's files in directories
  // of their own within it.
  if (ranks.isFirst()) claimWorkingDirectory();
  kerfel.run();
  ranks.agree(std::nullopt);  // every rank got through
  printRankLines(kerfel, ranks, startTime);
  return 0;
}

// Rank 0 prints the error; a run another rank ended may have written result files already.
int endFailedRun(MpiKerfel& kerfel, Ranks& ranks, const AgreedFailure& failure) {
  if (ranks.isFirst()) {
    if (failure.failingRank() != 0) kerfel.removeResultFiles();
    std::fputs(failure.what(), stdout);
  }
  return failure.exitStatus();
}

}  // namespace

int runOnAllRanks(int argc, char** argv) {
  MpiSession session(argc, argv);
  // Each line is seen as it is printed, also through a pipe or in a log file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  mergeFreedBlocksAtOnce();
  Ranks ranks;
  const double startTime = vLib::wallTime();
  MpiKerfel kerfel(ranks);
  try {
    try {
      return runKerfel(kerfel, ranks, argc, argv, startTime);
    } catch (const AgreedFailure& failure) {
      return endFailedRun(kerfel, ranks, failure);
    } catch (...) {
      // This rank failed alone: the others learn of it at the agreement they wait in.
      try {
        ranks.agree(asRunError(std::current_exception(), ranks.rank(), memoryLimitMegabytes(kerfel)));
      } catch (const AgreedFailure& failure) {
        return endFailedRun(kerfel, ranks, failure);
      }
    }
  } catch (...) {
  }
  // No agreement could be reached: the last resort ends every process, the result files gone.
  if (ranks.isFirst()) kerfel.removeResultFiles();
  ranks.abort(1);
}
