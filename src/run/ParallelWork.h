#pragma once
// Work spread over threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(k) for k = 0 .. count - 1 on the given number of threads, in order of k as
// threads become free.
template <class Work>
void runInParallel(std::size_t count, int threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&]() {
    for (std::size_t k = next++; k < count; k = next++) work(k);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < std::min<int>(threads, (int)count); ++t) helpers.emplace_back(worker);
  worker();
  for (std::thread& helper : helpers) helper.join();
}
