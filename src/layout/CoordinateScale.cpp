#include "layout/CoordinateScale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Values and multipliers stay below 10^18, so that their product fits 128 bits with room.
constexpr int kMaxMantissaDigits = 18;
// Beyond this the divisor exceeds any product: every coordinate rounds to zero alike.
constexpr int kMaxDivisorExponent = 36;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

__int128 powerOfTen(int exponent) {
  __int128 power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// A decimal number [+]digits[.digits][e[+-]digits] as mantissa × 10^exponent, the mantissa
// without trailing zeros. Empty if the text is not such a number or has too many digits.
struct Decimal {
  long long mantissa = 0;
  long long exponent = 0;
};

std::optional<Decimal> parseDecimal(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size() && text[pos] == '+') ++pos;
  std::string significant;
  long long exponent = 0;
  bool sawDigit = false, afterPoint = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    sawDigit = true;
    if (!significant.empty() || c != '0') significant += c;
    if (afterPoint) --exponent;
  }
  if (!sawDigit) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos == text.size() || !isDigit(text[pos])) return std::nullopt;
    long long written = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) written = std::min(written * 10 + (text[pos] - '0'), 100000LL);
    exponent += negative ? -written : written;
  }
  if (pos != text.size()) return std::nullopt;
  while (!significant.empty() && significant.back() == '0') {
    significant.pop_back();
    ++exponent;
  }
  if (significant.size() > (size_t)kMaxMantissaDigits) return std::nullopt;
  Decimal decimal;
  for (const char c : significant) decimal.mantissa = decimal.mantissa * 10 + (c - '0');
  decimal.exponent = exponent;
  return decimal;
}

}  // namespace

std::optional<CoordinateScale> CoordinateScale::fromMetresPerUnit(std::string_view text) {
  const std::optional<Decimal> metres = parseDecimal(text);
  if (!metres || metres->mantissa == 0) return std::nullopt;
  // Nanometres per unit: the metres times 10^9.
  const long long exponent = metres->exponent + 9;
  CoordinateScale scale;
  scale.m_multiplier = metres->mantissa;
  if (exponent < 0) {
    scale.m_divisorExponent = (int)std::min<long long>(-exponent, kMaxDivisorExponent);
    return scale;
  }
  // A multiplier of 10^18 or more puts every coordinate but zero out of range alike.
  for (long long i = 0; i < exponent && scale.m_multiplier < 1000000000000000000LL; ++i) scale.m_multiplier *= 10;
  scale.m_multiplier = std::min(scale.m_multiplier, 1000000000000000000LL);
  return scale;
}

long long CoordinateScale::apply(long long value, bool& moved) const {
  const __int128 product = (__int128)value * m_multiplier;
  // Saturate so that a value beyond the coordinate range stays beyond it.
  const __int128 limit = (__int128)1 << 62;
  if (m_divisorExponent == 0) {  // whole nanometres per unit: the usual case, no rounding
    moved = false;
    return (long long)std::clamp(product, -limit, limit);
  }
  const __int128 divisor = powerOfTen(m_divisorExponent);
  __int128 quotient = product / divisor;
  const __int128 remainder = product % divisor;
  moved = remainder != 0;
  const __int128 twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
  if (twiceRemainder >= divisor) quotient += product < 0 ? -1 : 1;
  return (long long)std::clamp(quotient, -limit, limit);
}

double CoordinateScale::factor() const { return (double)m_multiplier / std::pow(10.0, m_divisorExponent); }
