// The result files of a run: the list of writers, and the one way a result file is checked,
// opened, written and closed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "results/ResultWriter.h"
#include "run/Kerfel_Orvane13.h"
#include "run/RunError.h"
#include "run/messages.h"

namespace {

bool always(const Kerfel_Orvane13&) { return true; }

// Opens an output file without truncating it, so that a file that cannot be written is
// reported before any work is done; a file created by the check is removed again.
bool canWrite(const std::string& name) {
  const bool existed = access(name.c_str(), F_OK) == 0;
  FILE* f = std::fopen(name.c_str(), "a");
  if (f == nullptr) return false;
  std::fclose(f);
  if (!existed) std::remove(name.c_str());
  return true;
}

void writeResultFile(const Kerfel_Orvane13& run, const ResultWriter& writer, const std::string& path) {
  if (!writer.wanted(run)) return;
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) throw runError(msg::kCannotWriteOutput, path.c_str());
  writer.write(run, out);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) throw runError(msg::kCannotWriteOutput, path.c_str());
  if (writer.announce != nullptr) writer.announce(run);
}

}  // namespace

const std::vector<ResultWriter>& resultWriters() {
  static const std::vector<ResultWriter> writers = {
      {"-outlib", always, [](const Kerfel_Orvane13& run, FILE* out) { run.writeResultLayout(out); }, nullptr},
      {"-report", always, [](const Kerfel_Orvane13& run, FILE* out) { run.writeReport(out); },
       [](const Kerfel_Orvane13& run) { run.printResultFigures(); }},
      {"-svg", [](const Kerfel_Orvane13& run) { return run.pictureFits(); },
       [](const Kerfel_Orvane13& run, FILE* out) { run.writePicture(out); }, nullptr},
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
  for (const auto& [option, path] : m_resultFiles) {
    if (!canWrite(path)) throw runError(msg::kCannotWriteOutput, path.c_str());
  }
}

void Kerfel_Orvane13::writeResults() {
  if (m_resultFiles.empty()) return;
  checkComponents();
  for (const ResultWriter& writer : resultWriters()) {
    const auto path = m_resultFiles.find(writer.option);
    if (path != m_resultFiles.end()) writeResultFile(*this, writer, path->second);
  }
}
