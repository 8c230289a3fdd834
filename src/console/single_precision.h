// Storing a number in a single-precision field of the design state.
#pragma once

#include <cmath>
#include <limits>

namespace tolvanek {

// Rounds to the nearest single, ties to even, as the hardware does when a field is stored.
// A value beyond the largest single becomes plus or minus infinity by that same rounding; the
// cases are spelled out so that no conversion is ever left outside the float range.
inline float toSingle(long double value) {
  constexpr float largest = std::numeric_limits<float>::max();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // Halfway between the largest single and 2^128: from here on the rounding reaches infinity
  // (the tie goes to infinity, whose neighbour below has an odd last digit).
  constexpr long double overflowEdge = 0x1.ffffffp+127L;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= overflowEdge) return infinity;
  if (value <= -overflowEdge) return -infinity;
  if (value > largest) return largest;
  if (value < -largest) return -largest;
  return static_cast<float>(value);
}

}  // namespace tolvanek
