#pragma once
// While a stage of a run goes on, a line on a stream (standard error) every so many seconds, so
// that a long run shows where it is without touching its standard output.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

class StageProgress {
 public:
  // No line at all when intervalSeconds is 0.
  StageProgress(FILE* out, const char* stage, int intervalSeconds);
  ~StageProgress();
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

 private:
  void reportUntilStopped(FILE* out, const char* stage, int intervalSeconds);

  std::mutex m_mutex;
  std::condition_variable m_stopRequested;
  bool m_stop = false;
  std::thread m_reporter;
};
