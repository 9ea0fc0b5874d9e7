#pragma once
// User CPU time in seconds: of this process, of its waited-for children, and their sum.
namespace vLib {
double timerSelf();
double timerChild();
double timer();
}  // namespace vLib
