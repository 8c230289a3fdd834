// Where a function of one variable changes sign between two points, by the Illinois method: the
// searches of the networks' loaded and further figures share it.
#pragma once

#include <algorithm>
#include <cmath>

namespace tolvanek {

// The x between `positive` (where above(x) > 0) and `other` (where it is 0 or below) at which
// `above` changes sign: false-position steps, the retained end's value halved when the same end
// is kept twice, a bisection when a step would leave the bracket; to 1e-18 relative, or 100
// steps.
template <typename Function>
long double signChange(const Function& above, long double positive, long double other) {
  long double xIn = positive, xOut = other;
  long double hIn = above(xIn), hOut = above(xOut);
  long double x = xIn;
  int side = 0;  // which end the last step replaced: 1 the positive one, -1 the other
  for (int i = 0; i < 100; ++i) {
    long double next = (xIn * hOut - xOut * hIn) / (hOut - hIn);
    if (!(next > std::min(xIn, xOut) && next < std::max(xIn, xOut))) next = (xIn + xOut) / 2;
    const bool settled = std::abs(next - x) <= 1e-18L * std::max(1.0L, std::abs(next));
    x = next;
    if (settled) break;
    const long double h = above(x);
    if (h == 0) break;
    if (h > 0) {
      xIn = x, hIn = h;
      if (side == 1) hOut /= 2;
      side = 1;
    } else {
      xOut = x, hOut = h;
      if (side == -1) hIn /= 2;
      side = -1;
    }
  }
  return x;
}

}  // namespace tolvanek
