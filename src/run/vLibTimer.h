#pragma once
// User CPU time in seconds: of this process, of its waited-for children, and their sum; and
// elapsed (wall-clock) seconds since an arbitrary start, which shows what threads gain.
namespace vLib {
double timerSelf();
double timerChild();
double timer();
double wallTime();
}  // namespace vLib
