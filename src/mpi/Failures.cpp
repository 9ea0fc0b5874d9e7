/*
 * Turns whatever a rank throws into the RunError that all ranks agree on, and lets a step's
 * failure come back as a value rather than leave the caller, so the rank can still make its later
 * exchanges.
 */
#include "mpi/Failures.h"

#include <new>
#include <stdexcept>

#include "run/MemoryLimit.h"
#include "run/messages.h"

RunError asRunError(const std::exception_ptr& failure, int rank, int memoryLimitMegabytes) {
  try {
    std::rethrow_exception(failure);
  } catch (const RunError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    // What is left to do, agreeing with the other ranks, needs a little memory.
    restoreMemoryLimit();
    return runError(msg::kOutOfMemory, memoryLimitMegabytes);
  } catch (const std::exception& error) {
    return runError(msg::kRankFailed, rank, error.what());
  }
}

std::optional<RunError> failureOf(const std::function<void()>& step, int rank, int memoryLimitMegabytes) {
  try {
    step();
    return std::nullopt;
  } catch (...) {
    return asRunError(std::current_exception(), rank, memoryLimitMegabytes);
  }
}
