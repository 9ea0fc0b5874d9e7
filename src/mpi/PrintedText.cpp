/*
 * Runs a writer against an in-memory stream and returns all it printed, freeing the stream's
 * buffer once copied.
 */
#include "mpi/PrintedText.h"

#include <cstdlib>
#include <new>

std::string printedText(const std::function<void(FILE*)>& write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) throw std::bad_alloc();
  write(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}
