// Closed forms for the RC sections and the loaded band pass; a search for the twin T's minimum.

#include "command/response.h"

#include <cmath>
#include <numbers>

namespace tolvanek {
namespace {

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

long double radiansPerSecond(long double hertz) {
  return kTwoPi * hertz;
}

long double squaredGain(const TwinTParts& parts, long double hertz) {
  return std::norm(twinTGain(parts, hertz));
}

}  // namespace

long double rcCutoffHz(long double ohms, long double farads) {
  return 1 / (kTwoPi * ohms * farads);
}

long double decibelsOf(long double ratio) {
  return 20 * std::log10(ratio);
}

Complex bandPassGain(const BandPassParts& parts, long double hertz) {
  const long double t1 = parts.r1 * parts.c1;
  const long double t2 = parts.r2 * parts.c2;
  const Complex s(0, radiansPerSecond(hertz));
  return s * t2 / (1.0L + s * (t1 + t2 + parts.r1 * parts.c2) + s * s * (t1 * t2));
}

BandPassResponse bandPassResponse(const BandPassParts& parts) {
  const long double t1 = parts.r1 * parts.c1;
  const long double t2 = parts.r2 * parts.c2;
  const long double a = t1 * t2;
  const long double b = t1 + t2 + parts.r1 * parts.c2;
  // |H|^2 = w^2 t2^2 / ((1 - a w^2)^2 + b^2 w^2) peaks at w^2 = 1/a with t2 / b; it is half of
  // that where 1 - a w^2 = -+ b w, the roots of a w^2 +- b w - 1 = 0.
  const long double root = std::sqrt(b * b + 4 * a);
  const long double lowerW = 2 / (b + root);  // (root - b) / (2a) without the cancellation
  const long double upperW = (b + root) / (2 * a);
  BandPassResponse response{};
  response.lowerHz = lowerW / kTwoPi;
  response.upperHz = upperW / kTwoPi;
  response.centreHz = 1 / (kTwoPi * std::sqrt(a));
  response.peakGainDb = decibelsOf(t2 / b);
  response.unloadedLowerHz = rcCutoffHz(parts.r2, parts.c2);
  response.unloadedUpperHz = rcCutoffHz(parts.r1, parts.c1);
  return response;
}

Complex twinTGain(const TwinTParts& parts, long double hertz) {
  const Complex jw(0, radiansPerSecond(hertz));
  // Node A joins R1, R2 and C3; node B joins C1, C2 and R3; the input is 1 V.
  const Complex g1 = 1 / parts.r1;
  const Complex g2 = 1 / parts.r2;
  const Complex y3 = jw * parts.c3;
  const Complex y1 = jw * parts.c1;
  const Complex y2 = jw * parts.c2;
  const Complex g3 = 1 / parts.r3;
  const Complex sumA = g1 + g2 + y3;
  const Complex sumB = y1 + y2 + g3;
  // A: VA sumA = g1 + Vo g2; B: VB sumB = y1 + Vo y2; output: Vo (g2 + y2) = VA g2 + VB y2.
  const Complex numerator = g1 * g2 / sumA + y1 * y2 / sumB;
  const Complex denominator = g2 + y2 - g2 * g2 / sumA - y2 * y2 / sumB;
  return numerator / denominator;
}

NotchResponse notchResponse(const TwinTParts& parts) {
  // A scan of a decade each side on a logarithmic grid finds the valley; a golden-section
  // search in log f between the grid points beside the lowest one narrows it down.
  const long double centre = std::log(rcCutoffHz(parts.r1, parts.c1));
  constexpr int kSteps = 200;
  const long double span = std::log(10.0L);
  const long double step = 2 * span / kSteps;
  int best = 0;
  long double bestGain = squaredGain(parts, std::exp(centre - span));
  for (int i = 1; i <= kSteps; ++i) {
    const long double gain = squaredGain(parts, std::exp(centre - span + i * step));
    if (gain < bestGain) {
      bestGain = gain;
      best = i;
    }
  }
  long double low = centre - span + (best - 1) * step;
  long double high = centre - span + (best + 1) * step;
  const long double ratio = (std::sqrt(5.0L) - 1) / 2;
  long double x1 = high - ratio * (high - low);
  long double x2 = low + ratio * (high - low);
  long double f1 = squaredGain(parts, std::exp(x1));
  long double f2 = squaredGain(parts, std::exp(x2));
  while (high - low > 1e-13L) {
    if (f1 < f2) {
      high = x2;
      x2 = x1;
      f2 = f1;
      x1 = high - ratio * (high - low);
      f1 = squaredGain(parts, std::exp(x1));
    } else {
      low = x1;
      x1 = x2;
      f1 = f2;
      x2 = low + ratio * (high - low);
      f2 = squaredGain(parts, std::exp(x2));
    }
  }
  const long double notchHz = std::exp((low + high) / 2);
  return {notchHz, decibelsOf(std::abs(twinTGain(parts, notchHz)))};
}

}  // namespace tolvanek
