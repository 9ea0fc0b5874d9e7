/*
 * Escapes each byte of a prefix at most maxBytes long.
 */
#include "run/InputExcerpt.h"

#include <cstdio>

std::string inputExcerpt(std::string_view text, size_t maxBytes) {
  std::string excerpt;
  const std::string_view shown = text.substr(0, maxBytes);
  for (const char c : shown) {
    const unsigned char byte = (unsigned char)c;
    if (c == '"' || c == '\\') {
      excerpt += '\\';
      excerpt += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      excerpt += c;
    } else {
      // Room for backslash, x, two hex digits and the terminator.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      excerpt += escaped;
    }
  }
  // The dots show that the text went on past the prefix.
  if (shown.size() < text.size()) excerpt += "...";
  return excerpt;
}
