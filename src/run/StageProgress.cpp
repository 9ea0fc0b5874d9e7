/*
 * Starts a reporter thread in the constructor when the interval is positive, and stops it in the
 * destructor. The thread prints a line at each multiple of the interval, timed from its own start,
 * until m_stop is set under m_mutex and it is notified. The WorkCounter is reset before that
 * thread exists.
 */
#include "run/StageProgress.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "run/messages.h"

StageProgress::StageProgress(FILE* out, const char* stage, int intervalSeconds, WorkCounter& work, const char* unit,
                             long long total)
    : m_out(out), m_stage(stage), m_work(work), m_unit(unit) {
  work.start(total);
  if (intervalSeconds > 0) m_reporter = std::thread(&StageProgress::reportUntilStopped, this, intervalSeconds);
}

StageProgress::~StageProgress() {
  {
    // Set under the lock so the reporter cannot test m_stop, miss the change and then sleep on
    // until its next deadline.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_stopRequested.notify_one();
  if (m_reporter.joinable()) m_reporter.join();
}

void StageProgress::report(long long seconds) {
  // Never more done than the total: a file may grow while it is read.
  const long long total = m_work.total();
  const long long done = m_work.done();
  const std::string share = total == WorkCounter::kUnknownTotal
                                ? std::to_string(done) + " " + m_unit
                                : std::to_string(std::min(done, total)) + " of " + std::to_string(total) + " " + m_unit;
  std::fprintf(m_out, msg::kProgress, m_stage, seconds, share.c_str());
  std::fflush(m_out);
}

void StageProgress::reportUntilStopped(int intervalSeconds) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (long long beat = 1;; ++beat) {
    // Deadlines count from start, not from the last line, so with a 5 s interval lines come at 5,
    // 10, 15 s even if a report is slow.
    const auto next = start + std::chrono::seconds(beat * intervalSeconds);
    if (m_stopRequested.wait_until(lock, next, [this] { return m_stop; })) return;
    report(beat * intervalSeconds);
  }
}
