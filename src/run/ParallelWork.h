#pragma once
// Work spread over threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Calls work(k) for k = 0 .. count - 1 on the given number of threads, in order of k as
// threads become free. An exception of any call (an error of the run, memory running out, a
// thread that cannot be started) stops the handing out of further k; once every thread has
// finished its current call, the first exception is thrown again on the calling thread.
template <class Work>
void runInParallel(std::size_t count, int threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto fail = [&]() {
    const std::lock_guard<std::mutex> lock(failureMutex);
    if (!failure) failure = std::current_exception();
    next = count;
  };
  auto worker = [&]() {
    try {
      for (std::size_t k = next++; k < count; k = next++) work(k);
    } catch (...) {
      fail();
    }
  };
  const int helperCount = std::min<int>(threads, (int)count) - 1;
  std::vector<std::thread> helpers;
  try {
    if (helperCount > 0) helpers.reserve((std::size_t)helperCount);
    for (int t = 0; t < helperCount; ++t) helpers.emplace_back(worker);
  } catch (...) {
    fail();
  }
  worker();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}
