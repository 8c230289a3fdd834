// The band pass: the R1/C1 low-pass section, then the C2/R2 high-pass section, the second
// loading the first. H(s) = s t2 / (1 + s (t1 + t2 + R1 C2) + s^2 t1 t2), t1 = R1 C1, t2 = R2 C2.
#pragma once

#include "command/network/network.h"

namespace tolvanek {

struct BandPassParts {
  long double r1, c1, r2, c2;
};

// H(j 2 pi f) of the whole network.
Complex bandPassGain(const BandPassParts& parts, long double hertz);

struct BandPassResponse {
  long double lowerHz;  // the two points 3.01 dB (half power) below the peak
  long double upperHz;
  long double centreHz;         // 1 / (2 pi sqrt(t1 t2)), where the gain peaks and is real
  long double peakGainDb;       // 20 log10(t2 / (t1 + t2 + R1 C2))
  long double unloadedLowerHz;  // 1 / (2 pi R2 C2), the high-pass section on its own
  long double unloadedUpperHz;  // 1 / (2 pi R1 C1), the low-pass section on its own
};

BandPassResponse bandPassResponse(const BandPassParts& parts);

}  // namespace tolvanek
