// The twin T's minimum found fast enough for a million Monte Carlo samples: from the response
// as a ratio of two cubics rather than from a scan of the nodal solution.
#pragma once

#include "command/response.h"

namespace tolvanek {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// The same figures as notchResponse, to about 1e-12 relative: a coarse search on a
// logarithmic grid around the null of the numerator's real part, then Newton's method on the
// derivative of |H|^2, a polynomial in w^2. Minus infinity dB for an exact null.
NotchResponse quickNotchResponse(const TwinTParts& parts);

}  // namespace tolvanek
