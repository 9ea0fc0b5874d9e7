// Feeds arbitrary bytes as the solver's solution file ("problem.sol") to the read-back of a
// small component built once from the bundled sample layout.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ForkedRun.h"
#include "run/Kerfel_Orvane13.h"
#include "solvers/vLibGurobi.h"

namespace {
Kerfel_Orvane13* g_kerfel = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceStandardOutput();
  char directory[] = "/tmp/kerfel-fuzz-sol-XXXXXX";
  if (mkdtemp(directory) == nullptr || chdir(directory) != 0) std::abort();
  g_kerfel = new Kerfel_Orvane13();
  g_kerfel->m_libFileName = KERFEL_SOURCE_DIR "/data/sample.ascii";
  g_kerfel->readAll();
  g_kerfel->genGraphs();
  if (g_kerfel->m_DGs.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(vLib::outIlpName.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  fuzz::runForked([] { g_kerfel->parseIlpSolution(0); });
  return 0;
}
