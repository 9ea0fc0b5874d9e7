#include "run/MemoryLimit.h"

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KERFEL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KERFEL_SANITIZED 1
#endif

namespace {
// The limit before limitMemory changed it; kept for restoreMemoryLimit, which may not allocate.
rlimit g_originalLimit{};
bool g_limited = false;
}  // namespace

long long physicalMemoryMegabytes() {
  const long long pages = sysconf(_SC_PHYS_PAGES);
  const long long pageSize = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && pageSize > 0 ? pages * pageSize / (1024 * 1024) : 0;
}

long long availableMegabytesIn(const std::string& meminfo) {
  static const std::string kField = "MemAvailable:";
  const std::size_t at = meminfo.find(kField);
  if (at == std::string::npos || (at > 0 && meminfo[at - 1] != '\n')) return 0;
  const long long kilobytes = std::strtoll(meminfo.c_str() + at + kField.size(), nullptr, 10);
  return kilobytes > 0 ? kilobytes / 1024 : 0;
}

long long defaultMemoryLimitMegabytes() {
  // Read once: later the process's own data lowers what is available, and the limit it was
  // given (and names in its error) must stay the one it started with.
  static const long long limit = [] {
    std::ifstream in("/proc/meminfo");
    const std::string meminfo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long long available = availableMegabytesIn(meminfo);
    return available > 0 ? available : physicalMemoryMegabytes();
  }();
  return limit;
}

bool memoryLimitSupported() {
#ifdef KERFEL_SANITIZED
  return false;
#else
  return true;
#endif
}

bool limitMemory(long long megabytes) {
  if (!memoryLimitSupported() || megabytes <= 0) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_DATA, &limit) != 0) return false;
  const rlimit original = limit;
  const rlim_t bytes = (rlim_t)megabytes * 1024 * 1024;
  // Never above a hard limit set from outside, which the process cannot raise.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max ? bytes : limit.rlim_max;
  if (setrlimit(RLIMIT_DATA, &limit) != 0) return false;
  if (!g_limited) g_originalLimit = original;
  g_limited = true;
  return true;
}

void restoreMemoryLimit() {
  if (g_limited) setrlimit(RLIMIT_DATA, &g_originalLimit);
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void returnFreedMemoryAfterModel(std::size_t variables) {
  constexpr std::size_t kLargeModelVariables = 100000;
  if (variables >= kLargeModelVariables) returnFreedMemory();
}
