/*
 * Carries byte buffers between the processes of the MPI job over the whole world communicator.
 * Each collective first passes the byte counts as ints, so every receiver can size its buffer,
 * then passes the bytes laid end to end, and finally splits what arrived into one buffer per rank.
 * Every call is collective, so all ranks must make the same calls in the same order. m_bytesSent
 * keeps a running tally of what this rank passes to other ranks, for the figures at the end of the
 * run. agree turns a failure on any rank into the same AgreedFailure thrown on every rank.
 */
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

// Where each rank's bytes start when they stand one after the other; the total last.
std::vector<int> displacementsOf(const std::vector<int>& counts) {
  // One slot more than ranks holds the total: counts {3, 0, 5} give {0, 3, 3, 8}. The sum is kept
  // in size_t, so a total past INT_MAX is refused by messageCount rather than wrapping.
  std::vector<int> displacements(counts.size() + 1, 0);
  std::size_t total = 0;
  for (std::size_t r = 0; r < counts.size(); ++r) {
    displacements[r] = messageCount(total);
    total += (std::size_t)counts[r];
  }
  displacements.back() = messageCount(total);
  return displacements;
}

std::vector<std::vector<char>> splitByRank(const std::vector<char>& all, const std::vector<int>& counts,
                                           const std::vector<int>& displacements) {
  std::vector<std::vector<char>> byRank(counts.size());
  for (std::size_t r = 0; r < counts.size(); ++r) {
    byRank[r].assign(all.begin() + displacements[r], all.begin() + displacements[r] + counts[r]);
  }
  return byRank;
}
}  // namespace

std::vector<std::vector<char>> Ranks::allGather(const std::vector<char>& mine) {
  // The counts go first so that every rank can size the buffer that receives the bytes before they
  // move.
  const int count = messageCount(mine.size());
  std::vector<int> counts(m_size);
  MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
  const std::vector<int> displacements = displacementsOf(counts);
  std::vector<char> all((std::size_t)displacements.back());
  MPI_Allgatherv(mine.data(), count, MPI_CHAR, all.data(), counts.data(), displacements.data(), MPI_CHAR,
                 MPI_COMM_WORLD);
  // This rank's count and bytes enter the tally once, not once per rank that receives them.
  m_bytesSent += (long long)sizeof count + count;
  return splitByRank(all, counts, displacements);
}

std::vector<std::vector<char>> Ranks::gather(const std::vector<char>& mine, int root) {
  const int count = messageCount(mine.size());
  std::vector<int> counts(m_size);
  MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, root, MPI_COMM_WORLD);
  // Only the root needs the displacements. Elsewhere they stay all zero, so the receive buffer
  // there is empty (displacements.back() is 0).
  std::vector<int> displacements(m_size + 1, 0);
  if (m_rank == root) displacements = displacementsOf(counts);
  std::vector<char> all((std::size_t)displacements.back());
  MPI_Gatherv(mine.data(), count, MPI_CHAR, all.data(), counts.data(), displacements.data(), MPI_CHAR, root,
              MPI_COMM_WORLD);
  if (m_rank != root) m_bytesSent += (long long)sizeof count + count;
  if (m_rank != root) return {};
  return splitByRank(all, counts, displacements);
}

std::vector<std::vector<char>> Ranks::exchange(const std::vector<std::vector<char>>& toEach) {
  std::vector<int> sendCounts(m_size);
  std::vector<char> outgoing;
  for (int r = 0; r < m_size; ++r) {
    // toEach must hold one buffer per rank; .at throws if it is shorter.
    sendCounts[r] = messageCount(toEach.at(r).size());
    outgoing.insert(outgoing.end(), toEach[r].begin(), toEach[r].end());
  }
  const std::vector<int> sendDisplacements = displacementsOf(sendCounts);
  std::vector<int> receiveCounts(m_size);
  MPI_Alltoall(sendCounts.data(), 1, MPI_INT, receiveCounts.data(), 1, MPI_INT, MPI_COMM_WORLD);
  const std::vector<int> receiveDisplacements = displacementsOf(receiveCounts);
  std::vector<char> incoming((std::size_t)receiveDisplacements.back());
  MPI_Alltoallv(outgoing.data(), sendCounts.data(), sendDisplacements.data(), MPI_CHAR, incoming.data(),
                receiveCounts.data(), receiveDisplacements.data(), MPI_CHAR, MPI_COMM_WORLD);
  // Bytes this rank sends to itself are not tallied; for each other rank, the tally adds one int
  // of count plus that rank's bytes.
  for (int r = 0; r < m_size; ++r) {
    if (r != m_rank) m_bytesSent += (long long)sizeof(int) + sendCounts[r];
  }
  return splitByRank(incoming, receiveCounts, receiveDisplacements);
}

std::vector<char> Ranks::broadcast(const std::vector<char>& bytes, int root) {
  // Only the root knows the size. The first broadcast tells it to the others, who then allocate
  // before the second broadcast carries the bytes.
  int count = m_rank == root ? messageCount(bytes.size()) : 0;
  MPI_Bcast(&count, 1, MPI_INT, root, MPI_COMM_WORLD);
  std::vector<char> received = m_rank == root ? bytes : std::vector<char>(count);
  MPI_Bcast(received.data(), count, MPI_CHAR, root, MPI_COMM_WORLD);
  if (m_rank == root) m_bytesSent += (long long)sizeof count + count;
  return received;
}

void Ranks::agree(const std::optional<RunError>& failure) {
  // Each rank offers its own number if it failed, or m_size if it did not, and MPI_MIN picks the
  // lowest failing rank. For example, with 4 ranks where ranks 1 and 3 fail, the values {4, 1, 4,
  // 3} give first = 1. Only that rank's message and status are broadcast, so every rank throws the
  // same AgreedFailure.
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
  // std::abort ends this process should MPI_Abort return.
  MPI_Abort(MPI_COMM_WORLD, status);
  std::abort();
}
