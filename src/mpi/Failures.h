#pragma once
// A rank's failure as the error its run ends with, so that the ranks can agree on it.
#include <exception>
#include <functional>
#include <optional>

#include "run/RunError.h"

// The error of the exception: a RunError as it is; running out of memory as the program's
// out-of-memory error under the given limit; anything else as a failure of this rank.
RunError asRunError(const std::exception_ptr& failure, int rank, int memoryLimitMegabytes);

// Runs step; its failure, if it fails.
std::optional<RunError> failureOf(const std::function<void()>& step, int rank, int memoryLimitMegabytes);
