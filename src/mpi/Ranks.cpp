#include "mpi/Ranks.h"

#include <mpi.h>

#include <climits>
#include <cstdint>

#include "mpi/ByteBuffer.h"

MpiSession::MpiSession(int& argc, char**& argv) { MPI_Init(&argc, &argv); }

MpiSession::~MpiSession() { MPI_Finalize(); }

Ranks::Ranks() {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_size);
}

namespace {
// MPI counts are ints: a message beyond 2 GiB is refused rather than cut.
int messageCount(std::size_t bytes) {
  if (bytes > (std::size_t)INT_MAX) throw std::length_error("a message between processes exceeds 2 GiB");
  return (int)bytes;
}
}  // namespace

std::vector<std::vector<char>> Ranks::allGather(const std::vector<char>& mine) {
  const int count = messageCount(mine.size());
  std::vector<int> counts(m_size);
  MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
  std::vector<int> displacements(m_size, 0);
  std::size_t total = 0;
  for (int r = 0; r < m_size; ++r) {
    displacements[r] = messageCount(total);
    total += (std::size_t)counts[r];
  }
  messageCount(total);
  std::vector<char> all(total);
  MPI_Allgatherv(mine.data(), count, MPI_CHAR, all.data(), counts.data(), displacements.data(), MPI_CHAR,
                 MPI_COMM_WORLD);
  m_bytesSent += (long long)sizeof count + count;
  std::vector<std::vector<char>> byRank(m_size);
  for (int r = 0; r < m_size; ++r) {
    byRank[r].assign(all.begin() + displacements[r], all.begin() + displacements[r] + counts[r]);
  }
  return byRank;
}

std::vector<char> Ranks::broadcast(const std::vector<char>& bytes, int root) {
  int count = m_rank == root ? messageCount(bytes.size()) : 0;
  MPI_Bcast(&count, 1, MPI_INT, root, MPI_COMM_WORLD);
  std::vector<char> received = m_rank == root ? bytes : std::vector<char>(count);
  MPI_Bcast(received.data(), count, MPI_CHAR, root, MPI_COMM_WORLD);
  if (m_rank == root) m_bytesSent += (long long)sizeof count + count;
  return received;
}

void Ranks::agree(const std::optional<RunError>& failure) {
  const int mine = failure ? m_rank : m_size;
  int first = m_size;
  MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  if (first == m_size) return;
  ByteWriter error;
  if (m_rank == first) {
    error.put(std::string(failure->what()));
    error.put<std::int32_t>(failure->exitStatus());
  }
  const std::vector<char> bytes = broadcast(error.bytes(), first);
  ByteReader reader(bytes);
  const std::string line = reader.getString();
  const int status = reader.get<std::int32_t>();
  throw AgreedFailure(line, status, first);
}

void Ranks::abort(int status) {
  MPI_Abort(MPI_COMM_WORLD, status);
  std::abort();
}
