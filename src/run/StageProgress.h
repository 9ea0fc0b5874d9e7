#pragma once
// While a stage of a run goes on, a line on a stream (standard error) every so many seconds, with
// the share of the stage's work done, so that a long run shows where it is without touching its
// standard output.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "run/WorkCounter.h"

class StageProgress {
 public:
  // Starts `work` anew with the stage's total (WorkCounter::kUnknownTotal where the stage sets it
  // later or never knows it), in units named by `unit` ("bytes", "components"); the stage counts
  // its work there. No line at all when intervalSeconds is 0.
  StageProgress(FILE* out, const char* stage, int intervalSeconds, WorkCounter& work, const char* unit,
                long long total);
  ~StageProgress();
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

  // Writes the line for a stage that has taken this many seconds so far, with the work done now.
  void report(long long seconds);

 private:
  void reportUntilStopped(int intervalSeconds);

  FILE* m_out;
  const char* m_stage;
  const WorkCounter& m_work;
  const char* m_unit;
  std::mutex m_mutex;
  std::condition_variable m_stopRequested;
  bool m_stop = false;
  std::thread m_reporter;
};
