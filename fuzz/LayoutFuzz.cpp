// Feeds arbitrary bytes as a layout file through the whole graph construction, from the reader
// to the end-cut compatibility, and builds every component's model (no solver).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "run/Kerfel_Orvane13.h"
#include "run/RunError.h"

namespace {
std::string layoutPath() {
  static const std::string path = "/tmp/kerfel-fuzz-" + std::to_string(getpid()) + ".ascii";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(layoutPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  Kerfel_Orvane13 kerfel;
  kerfel.m_out = fuzz::discardedOutput();
  kerfel.m_libFileName = layoutPath();
  try {
    kerfel.readAll();
    kerfel.genGraphs();
    kerfel.buildModels();
  } catch (const RunError&) {
    // A rejected layout: the run ends as the program would end it.
  }
  return 0;
}
