#include "run/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

// An exception of any call, on any thread, reaches the caller once all threads have stopped,
// and no further calls are started after it.
TEST(ParallelWork, AnExceptionOfAnyThreadReachesTheCaller) {
  for (int threads : {1, 2, 4}) {
    std::atomic<int> calls{0};
    EXPECT_THROW(runInParallel(1000, threads,
                               [&](std::size_t k) {
                                 ++calls;
                                 if (k == 5) throw std::bad_alloc();
                               }),
                 std::bad_alloc)
        << threads;
    if (threads == 1) {
      EXPECT_EQ(calls.load(), 6);  // on one thread the order is fixed
    }
  }
}

TEST(ParallelWork, EveryCallMadeOnceWithoutErrors) {
  std::atomic<int> sum{0};
  runInParallel(100, 3, [&](std::size_t k) { sum += (int)k; });
  EXPECT_EQ(sum.load(), 4950);
}
