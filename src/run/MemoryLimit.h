#pragma once
// The process's memory limit ("-maxmemory"): a run that needs more fails an allocation, which
// ends it with an error instead of letting the machine swap or the kernel kill it.

#include <cstddef>
#include <string>

// The machine's physical memory in MB.
long long physicalMemoryMegabytes();

// The default limit: the memory available when the process first asks (at its start; MemAvailable
// of /proc/meminfo), or the physical memory where that is not known; the same value afterwards. Without swap the kernel kills a process long
// before the whole physical memory is in use, so a limit there would never be reached.
long long defaultMemoryLimitMegabytes();

// MemAvailable of a /proc/meminfo text, in MB; 0 when it holds none.
long long availableMegabytesIn(const std::string& meminfo);

// Whether a limit can be set: sanitizer builds reserve terabytes of shadow memory up front, so
// any limit would break them; there the limit is not set.
bool memoryLimitSupported();

// Limits the data the process may allocate (RLIMIT_DATA, soft limit) to megabytes. Returns
// false when no limit was set (a sanitizer build, or the system refused).
bool limitMemory(long long megabytes);

// Puts back the limit found before limitMemory. Async-signal-safe: a forked child calls it
// before it starts a program of its own (the solver), which the run's limit must not bind.
void restoreMemoryLimit();

// Hands the pages of the heap that hold nothing back to the system (glibc's malloc keeps the
// memory freed in the middle of its heap, which the structures built next may not fit into).
void returnFreedMemory();
// The same after the work on a model of the given variables freed its scratch, when the model is
// large enough for that to matter: the walk over the heap would cost runs of many small
// components more than it gives back.
void returnFreedMemoryAfterModel(std::size_t variables);
