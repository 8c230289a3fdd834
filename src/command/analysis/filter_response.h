// What a network of given parts does, with an ideal source and an open output: the responses
// that the spread, the alternatives, the compensation and the plot evaluate over and over.
// Parts are in ohms and farads, frequencies in hertz, gains in dB.
#pragma once

#include <complex>

namespace tolvanek {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// 1 / (2 pi R C): the -3 dB point of one RC section, low pass or high pass alike.
double rcCutoff(double resistor, double capacitor);
// The low pass's response; the high pass's is 1 minus it.
std::complex<double> lowPassResponse(double resistor, double capacitor, double hertz);

// The band pass: the R1/C1 low-pass section, then the C2/R2 high-pass section loading it.
struct BandPassParts {
  double r1, c1, r2, c2;
};
struct BandPassFigures {
  double lowerHz;  // the two points 3.01 dB below the peak
  double upperHz;
  double centreHz;    // where the peak lies, 1 / (2 pi sqrt(t1 t2))
  double peakGainDb;  // t2 / (t1 + t2 + R1 C2), in dB
};
// s t2 / (1 + s (t1 + t2 + R1 C2) + s^2 t1 t2) at s = j 2 pi f, t1 = R1 C1, t2 = R2 C2.
std::complex<double> bandPassResponse(const BandPassParts& parts, double hertz);
// The edges in closed form: the roots of t1 t2 w^2 -+ (t1 + t2 + R1 C2) w - 1 = 0.
BandPassFigures bandPassFigures(const BandPassParts& parts);

// The twin T: R1 and R2 in series with C3 from their junction to ground, beside C1 and C2 in
// series with R3 from their junction to ground.
struct TwinTParts {
  double r1, r2, r3, c1, c2, c3;
};
struct NotchFigures {
  double notchHz;  // where the magnitude is least
  double depthDb;  // the magnitude there; minus infinity for an exact null
};
std::complex<double> twinTResponse(const TwinTParts& parts, double hertz);
// The minimum of the magnitude, located to about 1e-12 relative: a coarse search on a
// logarithmic grid around the null of the numerator's real part, then Newton's method on the
// derivative of |H|^2, a polynomial in w^2.
NotchFigures twinTNotch(const TwinTParts& parts);

inline double decibels(double magnitude) {
  return 20 * std::log10(magnitude);
}

}  // namespace tolvanek
