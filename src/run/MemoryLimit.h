#pragma once
// The process's memory limit ("-maxmemory"): a run that needs more fails an allocation, which
// ends it with an error instead of letting the machine swap or the kernel kill it.

// The machine's physical memory in MB, the default limit.
long long physicalMemoryMegabytes();

// Whether a limit can be set: sanitizer builds reserve terabytes of shadow memory up front, so
// any limit would break them; there the limit is not set.
bool memoryLimitSupported();

// Limits the data the process may allocate (RLIMIT_DATA, soft limit) to megabytes. Returns
// false when no limit was set (a sanitizer build, or the system refused).
bool limitMemory(long long megabytes);

// Puts back the limit found before limitMemory. Async-signal-safe: a forked child calls it
// before it starts a program of its own (the solver), which the run's limit must not bind.
void restoreMemoryLimit();
