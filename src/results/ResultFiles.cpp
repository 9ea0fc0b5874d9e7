// The result files of a run: the list of writers, and the one way a result file is checked,
// written and put in place.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "results/ResultWriter.h"
#include "run/Kerfel_Orvane13.h"
#include "run/RunError.h"
#include "run/WorkingFiles.h"
#include "run/messages.h"
#include "solvers/vLibGurobi.h"

namespace {

namespace fs = std::filesystem;

bool always(const Kerfel_Orvane13&) { return true; }

fs::path normalised(const std::string& path) {
  std::error_code ignored;
  return fs::absolute(path, ignored).lexically_normal();
}

// Whether two paths name one file: the same file when both exist (links and other spellings
// included), otherwise the same place.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  return normalised(a) == normalised(b);
}

// A new file of its own beside path, so that renaming it replaces path in one step. The
// descriptor, or -1 when the folder takes no new file.
int createTemporaryBeside(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".kerfel-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A result file is replaced by renaming: it must be a plain file or absent, and its folder must
// take a new file. Checked with a temporary file, so an existing result is left untouched.
bool canWrite(const std::string& path) {
  if (path.empty() || vLib::fileKind(path) == vLib::FileKind::kOther) return false;
  std::string temporary;
  const int fd = createTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  close(fd);
  unlink(temporary.c_str());
  return true;
}

// Writes the whole file under a temporary name and renames it into place, so that the result
// file is either complete or absent, never cut short.
void writeResultFile(const Kerfel_Orvane13& run, const ResultWriter& writer, const std::string& path) {
  if (!writer.wanted(run)) return;
  std::string temporary;
  const int fd = createTemporaryBeside(path, temporary);
  if (fd < 0) throw runError(msg::kCannotWriteOutput, path.c_str());
  FILE* out = fdopen(fd, "w");
  bool written = out != nullptr;
  if (written) {
    writer.write(run, out);
    written = std::fflush(out) == 0 && std::ferror(out) == 0 && fsync(fd) == 0;
    written = std::fclose(out) == 0 && written;
  } else {
    close(fd);
  }
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    throw runError(msg::kCannotWriteOutput, path.c_str());
  }
  if (writer.announce != nullptr) writer.announce(run);
}

struct NamedLayer {
  const char* option;
  long long layer;
};

}  // namespace

const std::vector<ResultWriter>& resultWriters() {
  static const std::vector<ResultWriter> writers = {
      {"-outlib", always, [](const Kerfel_Orvane13& run, FILE* out) { run.writeResultLayout(out); }, nullptr},
      {"-report", always, [](const Kerfel_Orvane13& run, FILE* out) { run.writeReport(out); },
       [](const Kerfel_Orvane13& run) { run.printResultFigures(); }},
      {"-svg", [](const Kerfel_Orvane13& run) { return run.pictureFits(); },
       [](const Kerfel_Orvane13& run, FILE* out) { run.writePicture(out); }, nullptr},
      {"-rdb", always, [](const Kerfel_Orvane13& run, FILE* out) { run.writeReportDatabase(out); }, nullptr},
  };
  return writers;
}

bool isResultOption(const std::string& option) {
  for (const ResultWriter& writer : resultWriters()) {
    if (option == writer.option) return true;
  }
  return false;
}

void Kerfel_Orvane13::checkOutputPaths() const {
  for (auto it = m_resultFiles.begin(); it != m_resultFiles.end(); ++it) {
    const auto& [option, path] = *it;
    if (sameFile(path, m_libFileName)) throw runError(msg::kOutputIsInput, option.c_str(), path.c_str());
    for (const std::string& working : vLib::workingFiles(m_solverSettings.workDir)) {
      if (sameFile(path, working))
        throw runError(msg::kOutputIsWorkingFile, option.c_str(), path.c_str(), fs::path(working).filename().c_str());
    }
    for (auto other = m_resultFiles.begin(); other != it; ++other) {
      if (sameFile(path, other->second))
        throw runError(msg::kOutputsCoincide, other->first.c_str(), option.c_str(), path.c_str());
    }
  }
  if (m_resultFiles.count("-outlib") != 0) checkOutputLayers();
  for (const auto& [option, path] : m_resultFiles) {
    if (!canWrite(path)) throw runError(msg::kCannotWriteOutput, path.c_str());
  }
}

// The decomposed layout keeps masks, end-cuts and markers apart by layer alone.
void Kerfel_Orvane13::checkOutputLayers() const {
  const NamedLayer layers[] = {
      {"-layer", m_layer},
      {"-cutlayer", m_cutLayer >= 0 ? m_cutLayer : m_layer + 100LL},
      {"-markerlayer", m_markerLayer >= 0 ? m_markerLayer : m_layer + 101LL},
  };
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      if (layers[a].layer == layers[b].layer)
        throw runError(msg::kOutputLayersCoincide, layers[a].option, layers[b].option, (int)layers[a].layer);
    }
  }
}

void Kerfel_Orvane13::writeResults() {
  if (m_resultFiles.empty()) return;
  printCheckFlags();
  for (const ResultWriter& writer : resultWriters()) {
    const auto path = m_resultFiles.find(writer.option);
    if (path == m_resultFiles.end()) continue;
    writeResultFile(*this, writer, path->second);
    m_work.add();
  }
}

void Kerfel_Orvane13::removeResultFiles() const {
  for (const auto& [option, path] : m_resultFiles) vLib::removeIfRegular(path);
}
