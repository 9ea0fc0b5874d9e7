#pragma once
// A run that cannot go on: the message-catalogue line the user sees and the exit status the
// command-line program ends with. Library code throws it; only the program prints it and exits.
#include <cstdio>
#include <stdexcept>
#include <string>

class RunError : public std::runtime_error {
 public:
  RunError(std::string line, int exitStatus = 1) : std::runtime_error(std::move(line)), m_exitStatus(exitStatus) {}
  int exitStatus() const { return m_exitStatus; }

 private:
  int m_exitStatus;
};

// A RunError whose line is a catalogue text filled in like printf.
template <class... Args>
RunError runError(int exitStatus, const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string line(length > 0 ? (std::size_t)length : 0, '\0');
  std::snprintf(line.data(), line.size() + 1, format, args...);
  return RunError(std::move(line), exitStatus);
}

template <class... Args>
RunError runError(const char* format, Args... args) {
  return runError(1, format, args...);
}
