// The twin-T notch: R1 and R2 in series from input to output with C3 from their junction to
// ground; C1 and C2 in series from input to output with R3 from their junction to ground.
#pragma once

#include "command/network/network.h"

namespace tolvanek {

struct TwinTParts {
  long double r1, r2, r3, c1, c2, c3;
};

// H(j 2 pi f) of the twin T, by nodal analysis of its three nodes.
Complex twinTGain(const TwinTParts& parts, long double hertz);

struct NotchResponse {
  long double notchHz;  // where |H| is least, to better than 1e-9 relative
  long double depthDb;  // 20 log10 |H| there
};

// The minimum of |H| near 1 / (2 pi R1 C1), found numerically: the report's figures.
NotchResponse notchResponse(const TwinTParts& parts);

// The same figures to about 1e-12 relative, fast enough for a million Monte Carlo samples: from
// the response as a ratio of two cubics rather than from a scan of the nodal solution, a coarse
// search on a logarithmic grid around the null of the numerator's real part, then Newton's
// method on the derivative of |H|^2, a polynomial in w^2. Minus infinity dB for an exact null.
NotchResponse quickNotchResponse(const TwinTParts& parts);

}  // namespace tolvanek
