#pragma once
// The exact factor from database units to nanometres, m / d with m and d whole numbers, taken
// from the decimal text of the metres per database unit. Scaling a coordinate multiplies and
// divides in integer arithmetic, so that a whole number of nanometres is always kept as it is.
#include <optional>
#include <string_view>

class CoordinateScale {
 public:
  CoordinateScale() = default;  // one nanometre per database unit
  // From "1e-09", "0.25e-8", "5E-10" and the like; empty for text that is not a positive
  // decimal number.
  static std::optional<CoordinateScale> fromMetresPerUnit(std::string_view text);

  // value × m / d rounded to the nearest whole number (halves away from zero); moved tells
  // whether rounding changed it. |value| must stay below 10^15.
  long long apply(long long value, bool& moved) const;
  double factor() const;

 private:
  long long m_multiplier = 1;
  int m_divisorExponent = 0;  // d = 10^m_divisorExponent
};
