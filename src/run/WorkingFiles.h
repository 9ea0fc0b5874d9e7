#pragma once
// The files a run creates for itself next to others' files: made fresh, never through a
// symbolic link, and removed only when they are plain files.
#include <sys/types.h>

#include <streambuf>
#include <string>

namespace vLib {

// Whether path names a plain file (not followed when it is a link), nothing, or anything else.
enum class FileKind { kAbsent, kRegular, kOther };
FileKind fileKind(const std::string& path);

// Ends the run with the error for something other than a plain file at path.
[[noreturn]] void refuseWorkingFile(const std::string& path);
// Ends the run (RunError) when something other than a plain file stands at path.
void requireRegularOrAbsent(const std::string& path);
// Removes the plain file at path; a link, directory or device in its place ends the run.
void removeWorkingFile(const std::string& path);
// Removes path when it is a plain file and leaves anything else as it is.
void removeIfRegular(const std::string& path);
// Creates path anew for writing, a stale plain file removed first, without following a link:
// the open descriptor, or -1 with errno set. Anything else in its place ends the run.
int createWorkingFile(const std::string& path, mode_t mode);

// An output stream buffer over an open descriptor, which it closes; error() tells whether a
// write or the close failed.
class FdOutputBuffer : public std::streambuf {
 public:
  FdOutputBuffer(int fd, std::size_t bufferSize);
  ~FdOutputBuffer() override;
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
  // Writes what is buffered and closes the descriptor; false when anything failed.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool flushBuffer();
  int m_fd;
  std::string m_buffer;
  bool m_failed = false;
};

}  // namespace vLib
