#pragma once
// What the fuzz targets share. Inputs run in the fuzzer's own process: an input the program
// rejects ends its run with a RunError, which the target catches; anything else (a crash, a
// sanitizer report, a leak, a failed internal check, another exception) is a finding.
#include <cstdio>
#include <cstdlib>

// Sanitizer findings end the process with SIGABRT; leaks are findings too.
extern "C" const char* __asan_default_options() { return "abort_on_error=1:detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }

namespace fuzz {
// Messages of the geometry kernel go to standard output itself: sent nowhere as well.
inline void silenceStandardOutput() {
  std::fflush(stdout);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

// Where a run's messages go: nowhere, so that the fuzzer's own report stays readable.
inline FILE* discardedOutput() {
  static FILE* devNull = std::fopen("/dev/null", "w");
  return devNull;
}
}  // namespace fuzz
