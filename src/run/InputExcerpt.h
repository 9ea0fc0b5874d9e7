#pragma once
// A piece of input quoted in a message: at most a short prefix, with quotes, backslashes and
// bytes that are not printable ASCII written as escapes, so that a message line stays one
// short line of plain text whatever the input holds.
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kExcerptLength = 40;

std::string inputExcerpt(std::string_view text, size_t maxBytes = kExcerptLength);
