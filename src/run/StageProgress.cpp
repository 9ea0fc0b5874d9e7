#include "run/StageProgress.h"

#include <chrono>

#include "run/messages.h"

StageProgress::StageProgress(FILE* out, const char* stage, int intervalSeconds) {
  if (intervalSeconds > 0) m_reporter = std::thread(&StageProgress::reportUntilStopped, this, out, stage, intervalSeconds);
}

StageProgress::~StageProgress() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_stopRequested.notify_one();
  if (m_reporter.joinable()) m_reporter.join();
}

void StageProgress::reportUntilStopped(FILE* out, const char* stage, int intervalSeconds) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (long long beat = 1;; ++beat) {
    const auto next = start + std::chrono::seconds(beat * intervalSeconds);
    if (m_stopRequested.wait_until(lock, next, [this] { return m_stop; })) return;
    std::fprintf(out, msg::kProgress, stage, beat * intervalSeconds);
    std::fflush(out);
  }
}
