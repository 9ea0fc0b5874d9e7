#pragma once
// The work a stage has done, out of how much, counted by the stage on any thread and read by
// its progress lines (StageProgress). Counting is one relaxed atomic addition, cheap enough for
// a loop over lines or components.
#include <atomic>

class WorkCounter {
 public:
  static constexpr long long kUnknownTotal = -1;

  // Starts counting a stage's work anew; total may be kUnknownTotal.
  void start(long long total) {
    m_done.store(0, std::memory_order_relaxed);
    m_total.store(total, std::memory_order_relaxed);
  }
  // For a stage that learns its total only once it has begun.
  void setTotal(long long total) { m_total.store(total, std::memory_order_relaxed); }
  void add(long long done = 1) { m_done.fetch_add(done, std::memory_order_relaxed); }
  long long done() const { return m_done.load(std::memory_order_relaxed); }
  long long total() const { return m_total.load(std::memory_order_relaxed); }

 private:
  std::atomic<long long> m_done{0};
  std::atomic<long long> m_total{kUnknownTotal};
};
