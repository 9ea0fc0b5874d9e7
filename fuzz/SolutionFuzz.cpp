// Feeds arbitrary bytes as the solver's solution file ("problem.sol") to the read-back of a
// small component built once from the bundled sample layout.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "run/Kerfel_Orvane13.h"
#include "run/RunError.h"
#include "solvers/vLibGurobi.h"

namespace {
std::unique_ptr<Kerfel_Orvane13> g_kerfel;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char directory[] = "/tmp/kerfel-fuzz-sol-XXXXXX";
  if (mkdtemp(directory) == nullptr) std::abort();
  g_kerfel = std::make_unique<Kerfel_Orvane13>();
  g_kerfel->m_out = fuzz::discardedOutput();
  g_kerfel->m_solverSettings.workDir = directory;
  g_kerfel->m_libFileName = KERFEL_SOURCE_DIR "/data/sample.ascii";
  g_kerfel->readAll();
  g_kerfel->genGraphs();
  if (g_kerfel->m_DGs.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vLib::solverFile(g_kerfel->m_solverSettings.workDir, vLib::outIlpName);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    g_kerfel->parseIlpSolution(0);
  } catch (const RunError&) {
    // A rejected solution: the run ends as the program would end it.
  }
  return 0;
}
