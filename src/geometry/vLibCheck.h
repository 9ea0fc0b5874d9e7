#pragma once
// Internal invariant checks. Unlike assert they stay active in Release builds: a broken
// invariant means the run state is corrupt, and the program must stop rather than go on.
#include <cstdio>
#include <cstdlib>

namespace vLib {
[[noreturn]] inline void checkFailed(const char* expr, const char* source, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: internal check failed in %s: \"%s\"\n", file, line, source, expr);
  std::fflush(stdout);
  std::abort();
}
}  // namespace vLib

// vCheck(expression, "source"): stops the program with the expression's text when it is false.
#define vCheck(expr, source) \
  ((expr) ? static_cast<void>(0) : ::vLib::checkFailed(#expr, source, __FILE__, __LINE__))
