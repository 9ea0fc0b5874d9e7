// Feeds arbitrary bytes as a layout file through the whole graph construction, from the
// reader to the end-cut compatibility (no solver).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ForkedRun.h"
#include "run/Kerfel_Orvane13.h"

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
  fuzz::runForked([] {
    Kerfel_Orvane13* kerfel = new Kerfel_Orvane13();
    kerfel->m_libFileName = layoutPath();
    kerfel->readAll();
    kerfel->genGraphs();
  });
  return 0;
}
