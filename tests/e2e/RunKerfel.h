#pragma once
// Runs build/kerfel as a user would, in a directory of the test's choosing, and captures
// its standard output and exit status.
#include <sys/types.h>

#include <string>
#include <vector>

struct RunResult {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // standard output
};

// A fresh empty directory under the system's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Runs kerfel with args in dir. pathPrefix, when not empty, is put first on PATH.
RunResult runKerfel(const std::vector<std::string>& args, const std::string& dir, const std::string& pathPrefix = "");
// Starts kerfel as runKerfel does, its standard output going to outputFile (and its standard
// error to errorFile, if one is named), and returns its process id without waiting for it; -1
// when it cannot be started.
pid_t startKerfel(const std::vector<std::string>& args, const std::string& dir, const std::string& outputFile,
                  const std::string& pathPrefix = "", const std::string& errorFile = "");
// Whether the process whose id stands in pidFile has ended (or is a zombie waiting for init),
// waiting a few seconds for it.
bool processEnded(const std::string& pidFile);

// The program's output with its run times masked ("= X.XXs").
std::string stableOutput(const std::string& output);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
// The lines of text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);
