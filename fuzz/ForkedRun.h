#pragma once
// Runs one fuzz input through program code that may end the process with exit() on an input
// it rejects. The code runs in a forked child, which ends with status 0 both when the code
// returns and when it calls exit(); any other end (a signal, a sanitizer report, a failed
// internal check, the fuzzer's own crash handling in the child) makes the parent abort(). The child's coverage counters are copied
// back into the parent, so the fuzzer still learns from what the child ran.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {
// The inline 8-bit coverage counters of this binary: the instrumentation registers them with
// the fuzzer at start-up, through the wrapper below (linked with
// -Wl,--wrap=__sanitizer_cov_8bit_counters_init), which notes where they are.
inline uint8_t* g_countersBegin = nullptr;
inline uint8_t* g_countersEnd = nullptr;
}  // namespace fuzz

extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end);
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end) {
  // A static binary has one module; a second one would go unseen, so refuse it.
  if (fuzz::g_countersBegin != nullptr) std::abort();
  fuzz::g_countersBegin = begin;
  fuzz::g_countersEnd = end;
  __real___sanitizer_cov_8bit_counters_init(begin, end);
}

// Sanitizer findings end the child with SIGABRT rather than with an exit status.
// Leak checking is off: a run leaves its whole state to the end of the process by design.
extern "C" const char* __asan_default_options() { return "abort_on_error=1:detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }

namespace fuzz {

inline std::size_t counterBytes() { return (std::size_t)(g_countersEnd - g_countersBegin); }

// Shared with every child; holds the child's counters when it ends.
inline uint8_t* sharedCounters() {
  static uint8_t* shared = [] {
    const std::size_t size = counterBytes() > 0 ? counterBytes() : 1;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    return (uint8_t*)memory;
  }();
  return shared;
}

inline void saveCounters() {
  if (counterBytes() > 0) std::memcpy(sharedCounters(), g_countersBegin, counterBytes());
}

// Registered last, so it runs before the fuzzer's own exit handler, which would take the
// exit for a finding.
inline void endRejectedRun() {
  saveCounters();
  _exit(0);
}

// Program messages go to standard output; the fuzzer's own report goes to standard error.
inline void silenceStandardOutput() {
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
}

template <class Run>
void runForked(Run run) {
  uint8_t* shared = sharedCounters();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::atexit(endRejectedRun);  // an input the program rejects ends in exit()
    run();
    saveCounters();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "fuzz: the run ended abnormally (wait status %d)\n", status);
    std::abort();
  }
  if (counterBytes() > 0) std::memcpy(g_countersBegin, shared, counterBytes());
}

}  // namespace fuzz
