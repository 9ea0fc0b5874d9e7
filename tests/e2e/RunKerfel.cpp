/*
 * Helpers for end-to-end tests that run the kerfel binary and check what it leaves behind.
 * runKerfel builds one shell command, quoting every word with shellQuote, and collects standard
 * output and exit status through a pipe. startKerfel skips the shell: it forks, redirects the
 * child's streams to files and execs kerfel directly, returning at once. processEnded then polls
 * /proc for the process named in a pid file, and TempDir gives each test a directory that is
 * removed afterwards.
 */
#include "e2e/RunKerfel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {
// Wraps s in single quotes so the shell takes it as one literal word; each quote inside becomes
// '\'' (close, escaped quote, reopen), e.g. it's → 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}
}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kerfel-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern holds the created path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

RunResult runKerfel(const std::vector<std::string>& args, const std::string& dir, const std::string& pathPrefix) {
  std::string command = "cd " + shellQuote(dir) + " && ";
  // The prefix applies to this one command only; "$PATH" is expanded by the shell, not here.
  if (!pathPrefix.empty()) command += "PATH=" + shellQuote(pathPrefix) + ":\"$PATH\" ";
  command += shellQuote(KERFEL_BINARY);
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  command += " </dev/null";

  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  // When popen fails, the result keeps status -1 and empty output.
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int raw = pclose(pipe);
  // A run ended by a signal, or a failing pclose, leaves status at -1.
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  return result;
}

std::string stableOutput(const std::string& output) {
  // Matches "= " and a time with exactly two decimals, e.g. "= 12.34s" becomes "= X.XXs".
  return std::regex_replace(output, std::regex("= [0-9]+\\.[0-9]{2}s"), "= X.XXs");
}

pid_t startKerfel(const std::vector<std::string>& args, const std::string& dir, const std::string& outputFile,
                  const std::string& pathPrefix, const std::string& errorFile) {
  std::vector<std::string> words = {KERFEL_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay alive and unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const char* inherited = std::getenv("PATH");
  // An empty path tells the child to keep the PATH it inherits.
  const std::string path = pathPrefix.empty() ? "" : pathPrefix + ":" + (inherited != nullptr ? inherited : "");
  const pid_t child = fork();
  // The parent gets the child's id here, or -1 when fork failed.
  if (child != 0) return child;
  // The child gets the signal handling a shell would give it, whatever the test runner's is.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, SIG_DFL);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Any failed setup ends the child with 127, the status a shell gives a command it cannot run;
  // _exit skips the copied process's atexit handlers and stdio flushing.
  if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0) _exit(127);
  if (!errorFile.empty()) {
    const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (error < 0 || dup2(error, STDERR_FILENO) < 0) _exit(127);
  }
  if (!path.empty()) setenv("PATH", path.c_str(), 1);
  execv(argv[0], argv.data());
  _exit(127);
}

bool processEnded(const std::string& pidFile) {
  const std::string pid = readFile(pidFile);
  if (pid.empty()) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The file's text is read as a number with atoi, so a trailing line end does no harm.
    const std::string stat = readFile("/proc/" + std::to_string(std::atoi(pid.c_str())) + "/stat");
    const std::size_t close = stat.rfind(')');
    // The state field comes two characters after the last ')', since the command name in
    // parentheses may hold ')' itself; an empty read means the process is gone. 100 tries at 50 ms
    // wait about 5 seconds.
    if (stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
