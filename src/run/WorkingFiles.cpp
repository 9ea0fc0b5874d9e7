/*
 * Checks, removes and creates a run's working files with lstat, unlink and an exclusive open that
 * does not follow links. Anything but a plain file becomes a RunError through refuseWorkingFile.
 * FdOutputBuffer writes a streambuf's put area straight to a descriptor, retries interrupted
 * writes, and keeps any failure until close reports it.
 */
#include "run/WorkingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "run/RunError.h"
#include "run/messages.h"

namespace vLib {

void refuseWorkingFile(const std::string& path) {
  throw runError(msg::kWorkingFileNotRegular, std::filesystem::path(path).filename().c_str());
}

FileKind fileKind(const std::string& path) {
  struct stat st {};
  // lstat describes a link itself, not its target; any failure other than ENOENT gives kOther,
  // which the callers refuse.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FileKind::kAbsent : FileKind::kOther;
  return S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

void requireRegularOrAbsent(const std::string& path) {
  if (fileKind(path) == FileKind::kOther) refuseWorkingFile(path);
}

void removeWorkingFile(const std::string& path) {
  requireRegularOrAbsent(path);
  unlink(path.c_str());
}

void removeIfRegular(const std::string& path) {
  if (fileKind(path) == FileKind::kRegular) unlink(path.c_str());
}

int createWorkingFile(const std::string& path, mode_t mode) {
  removeWorkingFile(path);
  // O_CREAT with O_EXCL fails with EEXIST when any entry is there, a link included, and O_NOFOLLOW
  // makes a link fail with ELOOP.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  // Something put in its place since the removal is refused like anything found there.
  if (fd < 0 && (errno == EEXIST || errno == ELOOP)) refuseWorkingFile(path);
  return fd;
}

FdOutputBuffer::FdOutputBuffer(int fd, std::size_t bufferSize) : m_fd(fd), m_buffer(bufferSize, '\0') {
  setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

FdOutputBuffer::~FdOutputBuffer() { close(); }

bool FdOutputBuffer::flushBuffer() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(m_fd, next, (std::size_t)(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    // A short write advances next; zero bytes or an error other than EINTR marks failure and drops
    // the rest.
    if (written <= 0) {
      m_failed = true;
      break;
    }
    next += written;
  }
  // Reset even after a failure, so unwritten bytes are discarded and later output starts at the
  // buffer's beginning.
  setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
  return !m_failed;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
  if (m_fd < 0 || !flushBuffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() { return m_fd >= 0 && flushBuffer() ? 0 : -1; }

bool FdOutputBuffer::close() {
  // A second close returns the first one's outcome.
  if (m_fd < 0) return !m_failed;
  flushBuffer();
  if (::close(m_fd) != 0) m_failed = true;
  m_fd = -1;
  return !m_failed;
}

}  // namespace vLib
