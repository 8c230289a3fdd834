// What a designed network does: its response with an ideal source and an open output, from
// the component values in ohms and farads. Everything is computed in extended precision.
#pragma once

#include <complex>

namespace tolvanek {

using Complex = std::complex<long double>;

// The cutoff of a single RC section, low pass or high pass: 1 / (2 pi R C), in hertz.
long double rcCutoffHz(long double ohms, long double farads);

// Gain in decibels of a voltage ratio.
long double decibelsOf(long double ratio);

// The band pass: the R1/C1 low-pass section, then the C2/R2 high-pass section, the second
// loading the first. H(s) = s t2 / (1 + s (t1 + t2 + R1 C2) + s^2 t1 t2), t1 = R1 C1, t2 = R2 C2.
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

// The twin-T notch: R1 and R2 in series from input to output with C3 from their junction to
// ground; C1 and C2 in series from input to output with R3 from their junction to ground.
struct TwinTParts {
  long double r1, r2, r3, c1, c2, c3;
};

// H(j 2 pi f) of the twin T, by nodal analysis of its three nodes.
Complex twinTGain(const TwinTParts& parts, long double hertz);

struct NotchResponse {
  long double notchHz;  // where |H| is least, to better than 1e-9 relative
  long double depthDb;  // 20 log10 |H| there
};

// The minimum of |H| near 1 / (2 pi R1 C1), found numerically.
NotchResponse notchResponse(const TwinTParts& parts);

}  // namespace tolvanek
