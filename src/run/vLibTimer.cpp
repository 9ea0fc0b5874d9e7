/*
 * Reads user CPU seconds through getrusage for this process and its waited-for children, sums
 * them, and reads monotonic seconds from the steady clock.
 */
#include "run/vLibTimer.h"

#include <sys/resource.h>

#include <chrono>

namespace vLib {
namespace {
double userTime(int who) {
  struct rusage usage;
  getrusage(who, &usage);
  // Whole seconds plus microseconds scaled down, so 2 s and 500000 µs give 2.5.
  return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1000000.0;
}
}  // namespace

double timerSelf() { return userTime(RUSAGE_SELF); }
double timerChild() { return userTime(RUSAGE_CHILDREN); }
double timer() { return timerSelf() + timerChild(); }
double wallTime() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace vLib
