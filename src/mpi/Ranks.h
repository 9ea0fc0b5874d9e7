#pragma once
// The processes of one run under MPI: their number, this one's rank, the exchanges between
// them, and their agreement on failure. Every call here is collective: each rank makes the
// same calls in the same order.
#include <optional>
#include <string>
#include <vector>

#include "mpi/ByteBuffer.h"
#include "run/RunError.h"

// A failure every rank has agreed on: the error of the lowest failing rank.
class AgreedFailure : public RunError {
 public:
  AgreedFailure(const std::string& line, int exitStatus, int failingRank)
      : RunError(line, exitStatus), m_failingRank(failingRank) {}
  int failingRank() const { return m_failingRank; }

 private:
  int m_failingRank;
};

// Starts MPI for the process and ends it again.
class MpiSession {
 public:
  MpiSession(int& argc, char**& argv);
  ~MpiSession();
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;
};

class Ranks {
 public:
  Ranks();
  int rank() const { return m_rank; }
  int size() const { return m_size; }
  bool isFirst() const { return m_rank == 0; }
  // Bytes of its own this rank gave to the exchanges.
  long long bytesSent() const { return m_bytesSent; }

  // Every rank's bytes, by rank.
  std::vector<std::vector<char>> allGather(const std::vector<char>& mine);
  // Every rank's bytes, by rank, on the root only (elsewhere empty).
  std::vector<std::vector<char>> gather(const std::vector<char>& mine, int root);
  // toEach[r] to rank r; returns what each rank sent this one, by rank.
  std::vector<std::vector<char>> exchange(const std::vector<std::vector<char>>& toEach);
  // The root's bytes, on every rank.
  std::vector<char> broadcast(const std::vector<char>& bytes, int root);
  // Ends with an AgreedFailure on every rank when any rank brings a failure; the lowest
  // failing rank's error is the one agreed on.
  void agree(const std::optional<RunError>& failure);
  // Stops every process of the run: only for a failure that left no way to agree.
  [[noreturn]] void abort(int status);

 private:
  int m_rank = 0;
  int m_size = 1;
  long long m_bytesSent = 0;
};

// Every rank's value, by rank.
template <class T>
std::vector<T> gatherValues(Ranks& ranks, const T& mine) {
  ByteWriter writer;
  writer.put(mine);
  std::vector<T> values;
  for (const std::vector<char>& bytes : ranks.allGather(writer.bytes())) values.push_back(ByteReader(bytes).get<T>());
  return values;
}
