#include "results/TextEscapes.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence starting at s[k] (overlong forms, surrogates
// and code points beyond U+10FFFF excluded), or 0 if there is none.
size_t utf8SequenceLength(const std::string& s, size_t k) {
  const unsigned char lead = (unsigned char)s[k];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the byte after the lead
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (k + length > s.size()) return 0;
  const unsigned char second = (unsigned char)s[k + 1];
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (((unsigned char)s[k + i] & 0xc0) != 0x80) return 0;
  return length;
}

// Calls emit for every byte below 0x80 and appends every well-formed multi-byte sequence, or
// replacement (U+FFFD in the target's notation) for a byte that starts none, to out.
template <class EmitAscii>
std::string escapeText(const std::string& s, const char* replacement, EmitAscii emit) {
  std::string out;
  for (size_t k = 0; k < s.size();) {
    const size_t length = utf8SequenceLength(s, k);
    if (length == 1) {
      emit(out, s[k]);
    } else if (length == 0) {
      out += replacement;
      ++k;
      continue;
    } else {
      out.append(s, k, length);
    }
    k += length;
  }
  return out;
}

}  // namespace

std::string jsonString(const std::string& s) {
  return "\"" + escapeText(s, "\\ufffd", [](std::string& out, char c) {
           if (c == '"' || c == '\\') {
             out += '\\';
             out += c;
           } else if ((unsigned char)c < 0x20) {
             char escaped[8];
             std::snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned char)c);
             out += escaped;
           } else {
             out += c;
           }
         }) + "\"";
}

std::string xmlText(const std::string& s) {
  return escapeText(s, "\xef\xbf\xbd", [](std::string& out, char c) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if ((unsigned char)c >= 0x20 || c == '\t') out += c;
  });
}
